# The web build: the same game and device, compiled by emscripten, with the web backend in
# place of the desktop's. Included by CMakeLists.txt when the toolchain is emscripten's; built by
# tools/web.sh, which gives it FreeType built for wasm (GLOBBOLINO_WEB_FREETYPE, an install
# prefix) and the fonts subset for the site (GLOBBOLINO_WEB_FONTS, a folder).
set(GLOBBOLINO_WEB_FREETYPE "" CACHE PATH "FreeType built for wasm (an install prefix)")
set(GLOBBOLINO_WEB_FONTS "" CACHE PATH "The fonts of the site: a folder holding chinese.ttf, latin.ttf, latin-bold.ttf")
if(NOT EXISTS "${GLOBBOLINO_WEB_FREETYPE}/lib/libfreetype.a" OR NOT EXISTS "${GLOBBOLINO_WEB_FONTS}/chinese.ttf")
  message(FATAL_ERROR "The web build is made by tools/web.sh, which gives it FreeType and the fonts")
endif()

# The device without the desktop's pieces (SDL's window, audio and controllers, the watch over
# input devices, the single copy held by a lock and a socket), which the web files stand in for.
# Every other file of the device is the desktop's own, a new one included as it comes.
file(GLOB WEB_DEVICE_SOURCES CONFIGURE_DEPENDS device/src/*.cpp)
list(FILTER WEB_DEVICE_SOURCES EXCLUDE REGEX
  "/device/src/(sdl_[^/]*|headless_backend|input_watch|instance|web_main)\\.cpp$")
add_library(globbolino_device STATIC ${WEB_DEVICE_SOURCES})
# What the browser's C library lacks (web_compat.h), for the files that call it.
set_source_files_properties(device/src/kernel.cpp PROPERTIES
  COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/device/src/web_compat.h")
globbolino_device_walls(globbolino_device)
# fonts.cpp finds its faces through the few fontconfig calls web_fontconfig.cpp answers; only
# the fonts files see FreeType's headers and those of the stand-in.
set_property(SOURCE device/src/fonts.cpp device/src/web_fontconfig.cpp APPEND PROPERTY INCLUDE_DIRECTORIES
  ${CMAKE_SOURCE_DIR}/device/src/web_fontconfig ${GLOBBOLINO_WEB_FREETYPE}/include/freetype2)
target_link_libraries(globbolino_device PUBLIC globbolino_resources ${GLOBBOLINO_WEB_FREETYPE}/lib/libfreetype.a)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  engine/*.cpp persistence/*.cpp presentation/*.cpp dialogs/*.cpp shell/*.cpp)
add_library(globbolino_game STATIC ${GAME_SOURCES})
target_link_libraries(globbolino_game PUBLIC globbolino_device)
globbolino_walls(globbolino_game game)

# The program: globbolino.js, globbolino.wasm and globbolino.data (the fonts and help files in
# the module's file system). The message loop waits through Asyncify, which hands the browser
# back its turn while the game sleeps or waits.
add_executable(globbolino device/src/web_main.cpp)
set_target_properties(globbolino PROPERTIES SUFFIX ".js")
target_link_libraries(globbolino PRIVATE globbolino_game globbolino_device)
globbolino_device_walls(globbolino)
# A resource is named by a string or by a number below 65536 in the string's place
# (MAKEINTRESOURCE): no data may lie in the module's first 64 KiB, where it starts by default.
set(WEB_LINK_OPTIONS
  -sGLOBAL_BASE=65536
  -sASYNCIFY -sASYNCIFY_IMPORTS=web_wait -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS
  --pre-js ${CMAKE_SOURCE_DIR}/device/src/web_pre.js
  --preload-file ${GLOBBOLINO_WEB_FONTS}@/fonts)
target_link_options(globbolino PRIVATE ${WEB_LINK_OPTIONS})
set_property(TARGET globbolino APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/device/src/web_pre.js)
