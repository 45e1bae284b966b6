# The Windows program, cross-built on Debian (tools/windows, with cmake/mingw-w64-x86_64.cmake):
# bowaluret.exe, one file linked statically with its libraries and the compiler's runtime, of the
# GUI subsystem with a wide-character entry (app/main_win32.cpp); and bowaluret.scr, the same
# program under the screen saver's name. Neither the tests nor the tools are built for Windows:
# the Linux build's tests run the program under Wine (tests/windows_test.sh).
find_package(SDL2 REQUIRED CONFIG)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
# libwebp names the thread library among its own without finding it.
find_package(Threads REQUIRED)
find_package(WebP REQUIRED CONFIG)

# mingw-w64 declares the C library's reentrant time functions (localtime_r) only when asked.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
add_library(bowaluret_core STATIC ${CORE_SOURCES})
target_include_directories(bowaluret_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(bowaluret_core PUBLIC PNG::PNG GIF::GIF WebP::webp)

add_executable(bowaluret WIN32 ${PROGRAM_SOURCES} ${WINDOW_SOURCES})
target_link_libraries(bowaluret PRIVATE bowaluret_core SDL2::SDL2-static)
target_link_options(bowaluret PRIVATE -municode -static)
add_custom_command(TARGET bowaluret POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:bowaluret> $<TARGET_FILE_DIR:bowaluret>/bowaluret.scr
  VERBATIM)
