# The page's text files as the site serves them, without their comment lines and indentation,
# which are for their readers (Debian's emscripten has no minifier). Run as
#   cmake -DSTEP=page -DPAGE=hosts/web_page.html -DSCRIPT=hosts/web/page.js -DOUT=FILE -P ...
# before the link: the page with its script written in, the shell of emscripten's index.html.
function(served text result)
  string(REGEX REPLACE "(^|\n)[ ]*// [^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "page")
  file(READ ${PAGE} page)
  file(READ ${SCRIPT} script)
  string(REPLACE "<script src=\"page.js\"></script>" "<script>\n${script}</script>" page
    "${page}")
  served("${page}" page)
  file(WRITE ${OUT} "${page}")
else()
  message(FATAL_ERROR "STEP is page")
endif()
