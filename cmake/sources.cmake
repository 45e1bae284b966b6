# The show's sources for the tree at `root`, shared by the main project and the fuzz targets:
# CORE_SOURCES, everything but the hosts; HOST_SOURCES, the hosts and their entry points, each
# built into its own program; NATIVE_ONLY_SOURCES, what the web page leaves out (libpng's PNG
# files and what writes them, and the recorder, which feeds an ffmpeg process).
macro(bowaluret_sources root)
  set(HOST_SOURCES
    ${root}/frame/main.cpp
    ${root}/display/window_host.cpp
    ${root}/frame/web_main.cpp
    ${root}/display/web_host.cpp)
  set(NATIVE_ONLY_SOURCES
    ${root}/display/png_writer.cpp
    ${root}/frame/dump_art.cpp
    ${root}/display/recorder.cpp)
  file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
    ${root}/display/*.cpp ${root}/frame/*.cpp ${root}/assets/*.cpp ${root}/text/*.cpp
    ${root}/scenes/*.cpp)
  list(REMOVE_ITEM CORE_SOURCES ${HOST_SOURCES})
endmacro()
