# The link of a web program, as its linker launcher: the target's link command after
#   cmake -DNM=llvm-nm -P cmake/web_link.cmake --
# The build names functions in lists: those allowed to catch (-sEXCEPTION_CATCHING_ALLOWED, for
# the compiler) and those that never wait (-sASYNCIFY_REMOVE, for Binaryen). A name that no
# longer matches a function quietly undoes what it is there for: a seek back then stops the page,
# or the wasm grows. This link fails instead: where a function allowed to catch is defined by none
# of the link's objects (the compiler says nothing of it), and on Binaryen's warning of a list
# entry that matches no function.
cmake_minimum_required(VERSION 3.25)
set(command)
set(inputs)
set(catching)
set(output)
math(EXPR last "${CMAKE_ARGC} - 1")
set(after_dashes FALSE)
foreach(i RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(NOT after_dashes)
    if(argument STREQUAL "--")
      set(after_dashes TRUE)
    endif()
    continue()
  endif()
  if(previous STREQUAL "-o")
    set(output "${argument}")
  endif()
  set(previous "${argument}")
  list(APPEND command "${argument}")
  if(argument MATCHES "^@(.*)$")
    # A response file of objects and libraries.
    file(READ "${CMAKE_MATCH_1}" listed)
    separate_arguments(listed UNIX_COMMAND "${listed}")
    list(APPEND inputs ${listed})
  elseif(argument MATCHES "\\.(o|a)$")
    list(APPEND inputs "${argument}")
  elseif(argument MATCHES "^-sEXCEPTION_CATCHING_ALLOWED=\\[(.*)\\]$")
    string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
    list(APPEND catching ${names})
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "usage: cmake -DNM=llvm-nm -P web_link.cmake -- LINK COMMAND...")
endif()

# Fails on the entries in `stale`, leaving no program (the next build links again).
function(fail_on stale)
  if(stale)
    if(output)
      file(REMOVE "${output}")
    endif()
    list(JOIN stale "\n  " stale)
    message(FATAL_ERROR "The link's lists name functions that are not there:\n  ${stale}")
  endif()
endfunction()

set(stale)
if(catching)
  list(FILTER inputs INCLUDE REGEX "\\.(o|a)$")
  execute_process(COMMAND ${NM} --defined-only --format=just-symbols ${inputs}
    OUTPUT_VARIABLE defined RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read the link's objects")
  endif()
  string(REPLACE "\n" ";" defined "${defined}")
  foreach(name ${catching})
    if(NOT name IN_LIST defined)
      list(APPEND stale "EXCEPTION_CATCHING_ALLOWED names ${name}, which no object defines")
    endif()
  endforeach()
endif()
fail_on("${stale}")

execute_process(COMMAND ${command} RESULT_VARIABLE status ERROR_VARIABLE said
  ECHO_ERROR_VARIABLE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The link failed")
endif()
string(REGEX MATCHALL "warning: Asyncify [a-z]+list contained [^\n]*" stale "${said}")
fail_on("${stale}")
