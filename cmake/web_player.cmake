# The player for other people's pages (./web): the show built once more, as an ES module whose
# every instance is a show of its own, and the <bowaluret-player> element around it
# (hosts/web/player/). They make the npm package build/web/bowaluret-player-VERSION.tgz, and the
# site gets embed.html, the element alone in a frame, with the package's code in site/player/.
set(PLAYER_SOURCE ${CMAKE_SOURCE_DIR}/hosts/web/player)
set(PLAYER ${CMAKE_BINARY_DIR}/player)
add_executable(bowaluret_player app/web_main.cpp hosts/web_host.cpp app/web_player.cpp)
target_link_libraries(bowaluret_player PRIVATE bowaluret_core)
# Linked as the page is (through cmake/web_link.cmake, which fails on a list's stale name), without
# the page around it and with the element's two calls among those that never wait. A module
# instantiated by its element, which hands it the compiled program and its object for the host; of
# the runtime's own, the element reads strings. Binaryen makes its wasm for the least size (-Oz at
# the link, the code compiled as the page's, -Os), which keeps the package's code within 220 KB.
get_target_property(PLAYER_LINK bowaluret_web LINK_OPTIONS)
list(FILTER PLAYER_LINK EXCLUDE REGEX "^-sASYNCIFY_REMOVE=|^-sMINIFY_HTML=|^--shell-file$|web_page")
target_link_options(bowaluret_player PRIVATE ${PLAYER_LINK}
  "-sASYNCIFY_REMOVE=[${NEVER_WAITS},PlayerSeek,PlayerLanded]"
  -sMODULARIZE -sEXPORT_ES6 -sEXPORTED_RUNTIME_METHODS=[UTF8ToString]
  -sINCOMING_MODULE_JS_API=[arguments,instantiateWasm,print,printErr,onExit,onAbort]
  -sTEXTDECODER=2 -sSUPPORT_ERRNO=0 -sSUPPORT_LONGJMP=0 -sDYNAMIC_EXECUTION=0
  --pre-js ${PLAYER_SOURCE}/show_pre.js -Oz)
set_target_properties(bowaluret_player PROPERTIES
  OUTPUT_NAME bowaluret-show SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/player-link
  CXX_LINKER_LAUNCHER "${WEB_LINK}"
  LINK_DEPENDS "${PLAYER_SOURCE}/show_pre.js;${WEB_LINK_SCRIPT}")

# The package's JavaScript as it is served: minified by terser (Debian's, which finds its modules
# through NODE_PATH), which halves the program's and keeps the package's code within 220 KB.
find_program(TERSER_PROGRAM terser REQUIRED)
set(TERSER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${TERSER_PROGRAM} --module
  --compress passes=3 --mangle --ecma 2022 --keep-classnames)
set(ELEMENT_MODULES bowaluret-player.js keys.js looks.js markup.js program.js)
set(ELEMENT)
foreach(module ${ELEMENT_MODULES})
  add_custom_command(OUTPUT ${PLAYER}/${module}
    COMMAND ${TERSER} ${PLAYER_SOURCE}/${module} -o ${PLAYER}/${module}
    DEPENDS ${PLAYER_SOURCE}/${module} VERBATIM)
  list(APPEND ELEMENT ${PLAYER}/${module})
endforeach()
set(SHOW ${PLAYER}/bowaluret-show.js)
add_custom_command(OUTPUT ${SHOW} ${PLAYER}/bowaluret-show.wasm
  COMMAND ${TERSER} ${CMAKE_BINARY_DIR}/player-link/bowaluret-show.js -o ${SHOW}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/player-link/bowaluret-show.wasm
    ${PLAYER}/bowaluret-show.wasm
  DEPENDS bowaluret_player VERBATIM)
configure_file(${PLAYER_SOURCE}/package.json.in ${PLAYER}/package.json @ONLY)
set(PACKAGE_FILES ${ELEMENT} ${SHOW} ${PLAYER}/package.json)
foreach(file bowaluret-player.d.ts README.md)
  add_custom_command(OUTPUT ${PLAYER}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PLAYER_SOURCE}/${file} ${PLAYER}/${file}
    DEPENDS ${PLAYER_SOURCE}/${file} VERBATIM)
  list(APPEND PACKAGE_FILES ${PLAYER}/${file})
endforeach()
# The licences: the show's, and the font's, whose glyphs the program holds.
add_custom_command(OUTPUT ${PLAYER}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/copyright ${PLAYER}/LICENSE
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/copyright VERBATIM)
list(APPEND PACKAGE_FILES ${PLAYER}/LICENSE)

find_program(NPM_PROGRAM npm REQUIRED)
set(TARBALL ${CMAKE_BINARY_DIR}/bowaluret-player-${PROJECT_VERSION}.tgz)
add_custom_command(OUTPUT ${TARBALL}
  COMMAND ${NPM_PROGRAM} pack ${PLAYER} --pack-destination ${CMAKE_BINARY_DIR} --loglevel=error
    --silent > /dev/null
  DEPENDS ${PACKAGE_FILES} VERBATIM)

# In the site: embed.html, and the package's code beside it in player/.
set(EMBED_FILES)
foreach(file ${ELEMENT_MODULES} bowaluret-show.js bowaluret-show.wasm)
  add_custom_command(OUTPUT ${SITE}/player/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PLAYER}/${file} ${SITE}/player/${file}
    DEPENDS ${PLAYER}/${file} VERBATIM)
  list(APPEND EMBED_FILES ${SITE}/player/${file})
endforeach()
add_custom_command(OUTPUT ${SITE}/embed.html
  COMMAND sed -n -E -e "/^[[:space:]]*[/][/] /d" -e "s/^[[:space:]]+//" -e "w ${SITE}/embed.html"
    ${CMAKE_SOURCE_DIR}/hosts/web/embed.html
  DEPENDS ${CMAKE_SOURCE_DIR}/hosts/web/embed.html VERBATIM)
add_custom_target(player_package ALL DEPENDS ${TARBALL} ${EMBED_FILES} ${SITE}/embed.html)
