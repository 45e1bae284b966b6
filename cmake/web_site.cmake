# The page's text files as the site serves them, without their comment lines and indentation,
# which are for their readers (Debian's emscripten has no minifier). Run as
#   cmake -DSTEP=page -DPAGE=hosts/web_page.html -DSCRIPT=hosts/web/page.js
#     -DKEYS=hosts/web/player/keys.js -DLOOKS=hosts/web/player/looks.js
#     -DPREVIEW=hosts/web/preview.js -DOUT=FILE -P ...
# before the link: the page with its script written in, the shell of emscripten's index.html; the
# script with the player's modules of keys and looks written in where it says /* keys.js */ and
# /* looks.js */, their exports the script's own names, and the program's second instance where
# it says /* preview.js */;
#   cmake -DSTEP=build -DSITE=DIR -DWORKER=hosts/web/sw.js -P ...
# after the link: names the build by a hash of the page, the program and the wasm that the link
# made, and writes that name into SITE/index.html (which asks for index.js and index.wasm by it)
# and into the service worker, as SITE/sw.js (whose cache it names). A page thus never runs a
# program or a wasm of another build, and a new build brings a new worker.
function(served text result)
  string(REGEX REPLACE "(^|\n)[ ]*// [^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "page")
  file(READ ${PAGE} page)
  file(READ ${SCRIPT} script)
  file(READ ${PREVIEW} preview)
  foreach(module keys looks)
    string(TOUPPER ${module} file)
    file(READ ${${file}} text)
    string(REGEX REPLACE "(^|\n)export " "\\1" text "${text}")
    string(REPLACE "/* ${module}.js */" "${text}" script "${script}")
  endforeach()
  string(REPLACE "/* preview.js */" "${preview}" script "${script}")
  string(REPLACE "<script src=\"page.js\"></script>" "<script>\n${script}</script>" page
    "${page}")
  served("${page}" page)
  file(WRITE ${OUT} "${page}")
elseif(STEP STREQUAL "build")
  set(sums "")
  foreach(file index.html index.js index.wasm)
    file(SHA256 ${SITE}/${file} sum)
    string(APPEND sums ${sum})
  endforeach()
  string(SHA256 build "${sums}")
  string(SUBSTRING ${build} 0 16 build)
  file(READ ${SITE}/index.html page)
  string(REPLACE "@BUILD@" ${build} page "${page}")
  string(REPLACE "src=\"index.js\"" "src=\"index.js?build=${build}\"" page "${page}")
  file(WRITE ${SITE}/index.html "${page}")
  file(READ ${WORKER} worker)
  served("${worker}" worker)
  string(REPLACE "@BUILD@" ${build} worker "${worker}")
  file(WRITE ${SITE}/sw.js "${worker}")
else()
  message(FATAL_ERROR "STEP is page or build")
endif()
