# Run by CPack on the packages' staged trees (a folder a component) before they are packed: what
# Debian asks of a package beyond the install rules. A game's program lives in /usr/games (and is
# linked into the screen saver's folder), manual pages are compressed, and each package has its
# Debian changelog and lintian's overrides; Kodi finds the libretro core's library in its add-on's
# folder.
set(usr ${CPACK_TEMPORARY_DIRECTORY}/Unspecified/usr)
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/bowaluret ${usr}/games/bowaluret)
file(REMOVE_RECURSE ${usr}/bin)
# XScreenSaver runs its display modes from its own folder.
file(MAKE_DIRECTORY ${usr}/libexec/xscreensaver)
file(CREATE_LINK ../../games/bowaluret ${usr}/libexec/xscreensaver/bowaluret SYMBOLIC)
file(GLOB pages ${usr}/share/man/man*/*)
foreach(page ${pages})
  execute_process(COMMAND gzip -9n ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(core ${CPACK_TEMPORARY_DIRECTORY}/libretro/usr)
set(addon ${core}/${CPACK_BOWALURET_LIB_DIR}/kodi/addons/game.libretro.bowaluret)
file(MAKE_DIRECTORY ${addon})
file(CREATE_LINK ../../../libretro/bowaluret_libretro.so ${addon}/bowaluret_libretro.so SYMBOLIC)

foreach(package bowaluret:${usr} libretro-bowaluret:${core})
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 name)
  list(GET package 1 tree)
  execute_process(COMMAND gzip -9n -c ${CPACK_BOWALURET_DOCS}/changelog.Debian
    OUTPUT_FILE ${tree}/share/doc/${name}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
  file(MAKE_DIRECTORY ${tree}/share/lintian/overrides)
  file(GLOB overrides ${CPACK_BOWALURET_DOCS}/${name}.lintian-overrides
    ${CPACK_BOWALURET_DOCS}/libretro/${name}.lintian-overrides)
  configure_file(${overrides} ${tree}/share/lintian/overrides/${name} COPYONLY)
endforeach()
