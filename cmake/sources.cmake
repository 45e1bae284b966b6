# The show's sources for the tree at `root`, shared by the main project and the fuzz targets:
# CORE_SOURCES, everything but the program's entry points and the window; WINDOW_SOURCES, the
# window host (the only sources that include SDL); PROGRAM_SOURCES, the program's entry and the
# parts of its run that only it has (its outputs, its player); LIBRETRO_SOURCES, the libretro
# core's entry and host; HOST_SOURCES, those, the page's entry and its host, each built into its
# own program or library; NATIVE_ONLY_SOURCES, what the web page
# leaves out (libpng's PNG files and what writes them, the recorder, which feeds an ffmpeg process,
# the GIF and WebP writers and the worker threads they share, and the line after an animation too
# large to post). The table of recording formats is everyone's: the command line's checks read it.
macro(bowaluret_sources root)
  file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS ${root}/hosts/window_*.cpp)
  set(PROGRAM_SOURCES ${root}/app/main.cpp ${root}/app/outputs.cpp ${root}/app/player.cpp)
  file(GLOB LIBRETRO_SOURCES CONFIGURE_DEPENDS ${root}/app/libretro_*.cpp ${root}/hosts/libretro_*.cpp)
  set(HOST_SOURCES
    ${PROGRAM_SOURCES}
    ${LIBRETRO_SOURCES}
    ${root}/app/web_main.cpp
    ${root}/app/web_player.cpp
    ${root}/hosts/web_host.cpp
    ${WINDOW_SOURCES})
  set(NATIVE_ONLY_SOURCES
    ${root}/output/png_writer.cpp
    ${root}/output/frames_writer.cpp
    ${root}/app/dump_art.cpp
    ${root}/output/recorder.cpp
    ${root}/output/recorder_arguments.cpp
    ${root}/output/recorder_looks.cpp
    ${root}/output/recorder_yuv.cpp
    ${root}/output/worker_pool.cpp
    ${root}/output/gif_writer.cpp
    ${root}/output/gif_lzw.cpp
    ${root}/output/sharing.cpp
    ${root}/output/webp_writer.cpp
    ${root}/output/screenshot.cpp)
  file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
    ${root}/display/*.cpp ${root}/show/*.cpp ${root}/assets/*.cpp ${root}/text/*.cpp
    ${root}/scenes/*.cpp ${root}/hosts/*.cpp ${root}/output/*.cpp ${root}/app/*.cpp)
  list(REMOVE_ITEM CORE_SOURCES ${HOST_SOURCES})
endmacro()
