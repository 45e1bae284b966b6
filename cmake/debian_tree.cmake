# Run by CPack on the package's staged tree before it is packed: what Debian asks of a package
# beyond the install rules. A game's program lives in /usr/games (and is linked into the screen
# saver's folder), manual pages are compressed, and the Debian changelog and lintian's overrides
# come along.
set(usr ${CPACK_TEMPORARY_DIRECTORY}/usr)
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
execute_process(COMMAND gzip -9n -c ${CPACK_BOWALURET_DOCS}/changelog.Debian
  OUTPUT_FILE ${usr}/share/doc/bowaluret/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
configure_file(${CPACK_BOWALURET_DOCS}/bowaluret.lintian-overrides
  ${usr}/share/lintian/overrides/bowaluret COPYONLY)
