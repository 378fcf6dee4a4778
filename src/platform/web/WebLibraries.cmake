# The web build's libraries and its page. Read by the top CMakeLists.txt when the toolchain is
# emscripten (the `web` preset); nothing here is used by the desktop build.
#
# The libraries are Debian's sources of the desktop's versions, built for wasm32 once per machine
# by tools/web/deps.sh into the user's cache; the first configure builds them (minutes), later
# ones find them at once.

set(ANVIL_WEB_JOBS 6 CACHE STRING "Parallel jobs of the web libraries' first build")
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/deps.sh --jobs ${ANVIL_WEB_JOBS}
                OUTPUT_VARIABLE _deps_out RESULT_VARIABLE _deps_rc)
if(NOT _deps_rc EQUAL 0)
  message(FATAL_ERROR "tools/web/deps.sh could not build the web libraries (see above)")
endif()
string(STRIP "${_deps_out}" _deps_out)
string(REGEX REPLACE ".*\n" "" ANVIL_WEB_PREFIX "${_deps_out}")
message(STATUS "Web libraries: ${ANVIL_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH ${ANVIL_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${ANVIL_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} "${ANVIL_WEB_PREFIX}/lib/pkgconfig:${ANVIL_WEB_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# C++ exceptions are the browser's own (the command line and JSON readers throw and catch).
add_compile_options(-fwasm-exceptions)
# Emscripten 3.1.6's libc++ has coroutines only as <experimental/coroutine>.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# SDL2 and its add-ons come as CMake packages; one target stands for them as pkg-config's does
# on the desktop.
# Named folders: emscripten's own sysroot has an SDL2 package of its ports, which is not this one.
foreach(_pkg SDL2 SDL2_ttf SDL2_image SDL2_mixer freetype harfbuzz)
  set(${_pkg}_DIR ${ANVIL_WEB_PREFIX}/lib/cmake/${_pkg} CACHE PATH "" FORCE)
endforeach()
find_package(SDL2 REQUIRED CONFIG)
find_package(freetype REQUIRED CONFIG)
find_package(harfbuzz REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static
                      SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static
                      ${ANVIL_WEB_PREFIX}/lib/libharfbuzz.a ${ANVIL_WEB_PREFIX}/lib/libfreetype.a
                      ${ANVIL_WEB_PREFIX}/lib/libpng16.a ${ANVIL_WEB_PREFIX}/lib/libz.a)

# Debian's Python has fonttools; the one first on PATH may not.
find_program(ANVIL_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ANVIL_HOST_PYTHON)
  message(FATAL_ERROR "the web build needs Debian's python3 with fonttools (apt-get install python3-fonttools)")
endif()

# Line breaking from Unicode's LineBreak.txt, in place of libunibreak.
include(${CMAKE_SOURCE_DIR}/src/platform/web/LineBreak.cmake)
if(NOT TARGET anvil_linebreak)
  message(FATAL_ERROR "the web build needs ${ANVIL_LINEBREAK_TXT} (apt-get install unicode-data)")
endif()
# The text layout's #include <linebreak.h> finds the engine's answer to libunibreak's calls.
target_include_directories(anvil_linebreak INTERFACE ${CMAKE_SOURCE_DIR}/src/platform/web/unibreak
                           ${CMAKE_BINARY_DIR}/floors/platform)

set(ANVIL_WEB_PLATFORM_SRC ${CMAKE_SOURCE_DIR}/src/platform/web/WebFetchTransport.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/web/WebLaunchBrowser.cpp)

# The resources of a desktop build (its tables, pictures and sounds are made by its host tools),
# with the font cut to the game's characters.
set(ANVIL_HOST_RES_DIR "${CMAKE_SOURCE_DIR}/build/release/res" CACHE PATH
    "Resources built by a desktop build (./run web builds them)")
# The same desktop build's icon drawn at the sizes a home screen asks a web app for.
get_filename_component(_host_build "${ANVIL_HOST_RES_DIR}" DIRECTORY)
set(ANVIL_HOST_ICON_DIR "${_host_build}/icons" CACHE PATH
    "The application's icon drawn by a desktop build (its anvil_app_icons target)")
set(ANVIL_WEB_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc CACHE FILEPATH
    "The font collection to cut (fonts-noto-cjk)")

function(anvil_web_executable)
  file(GLOB _web_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
  list(FILTER _web_src EXCLUDE REGEX ".*/(LineBreak|WebHttpClient|WebLaunchBrowser)\\.cpp$")
  add_library(anvil_web STATIC ${_web_src})
  target_link_libraries(anvil_web PUBLIC anvil_sdl)

  set(res ${CMAKE_BINARY_DIR}/res)
  set(font ${res}/Font/NotoSansCJK-Regular.ttc)
  file(GLOB _sheets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tables/*.csv)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/res.stamp
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${res}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ANVIL_HOST_RES_DIR} ${res}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${res}/Font
    COMMAND ${ANVIL_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${ANVIL_WEB_FONT}
            ${CMAKE_SOURCE_DIR}/data/tables ${font}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/res.stamp
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${_sheets} ${ANVIL_HOST_RES_DIR}/Table/StringTable.bytes
    COMMENT "Resources of the desktop build, with the font cut to the game's characters" VERBATIM)
  add_custom_target(anvil_web_res DEPENDS ${CMAKE_BINARY_DIR}/res.stamp)

  add_executable(anvil ${CMAKE_SOURCE_DIR}/src/app/WebMain.cpp)
  target_link_libraries(anvil PRIVATE anvil_app anvil_web)
  add_dependencies(anvil anvil_web_res)
  set_target_properties(anvil PROPERTIES SUFFIX ".js" LINK_DEPENDS ${CMAKE_BINARY_DIR}/res.stamp)
  # In a file: the names begin with "$", which no shell line keeps.
  file(WRITE ${CMAKE_BINARY_DIR}/library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(anvil PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXIT_RUNTIME=0 -sENVIRONMENT=web
    # Called from SDL's own JavaScript, which this emscripten does not pull in by itself.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-funcs.json
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','ccall','callMain']"
    "-sEXPORTED_FUNCTIONS=['_main','_anvil_web_command','_anvil_web_hidden','_anvil_web_back','_anvil_web_synced','_anvil_web_fetched','_malloc','_free']"
    --preload-file ${res}@/res)

  # The page: hashed names, manifest, service worker, icons, every file precompressed.
  find_program(ANVIL_BROTLI brotli REQUIRED)
  set(page ${CMAKE_BINARY_DIR}/page)
  file(GLOB _page_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/*)
  add_custom_command(OUTPUT ${page}/index.html
    COMMAND ${ANVIL_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/page.py --build ${CMAKE_BINARY_DIR}
            --page-src ${CMAKE_SOURCE_DIR}/src/platform/web/page --res ${res} --brotli ${ANVIL_BROTLI}
            --icons ${ANVIL_HOST_ICON_DIR} --out ${page}
    DEPENDS anvil ${_page_src} ${CMAKE_SOURCE_DIR}/tools/web/page.py
            ${ANVIL_HOST_ICON_DIR}/hicolor/192x192/apps/anvil.png ${ANVIL_HOST_ICON_DIR}/hicolor/512x512/apps/anvil.png
    COMMENT "The page in ${page}" VERBATIM)
  add_custom_target(anvil_page ALL DEPENDS ${page}/index.html)
endfunction()
