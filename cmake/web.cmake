# The browser build (make web): the same engine layer and game compiled with Debian's emscripten,
# against SDL2, SDL2_mixer, Bullet and ImGui built for WebAssembly by scripts/web/build-deps.sh from
# Debian's source packages, and Debian's own headers for nlohmann-json, GLM, fmt, spdlog and stb.
# The page, its service worker and manifest come from web/; everything lands in STOMP_WEB_OUT.
set(STOMP_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "the web build's libraries")
set(STOMP_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "the web build's output folder")

# C++ exceptions as WebAssembly's own: the engine layer catches what the JSON reader throws.
add_compile_options(-fwasm-exceptions)
# The coroutine types come from libc++'s pre-standard header (src/platform/time/sequence.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

set(_deps "${STOMP_WEB_DEPS}")
add_library(stomp_web_libs INTERFACE)
target_include_directories(stomp_web_libs SYSTEM INTERFACE
  "${_deps}/include" "${_deps}/include/SDL2" "${_deps}/include/bullet" "${_deps}/include/imgui" "${_deps}/debian-include")
# Header-only forms of Debian's fmt and spdlog (their compiled libraries are for the host).
target_compile_definitions(stomp_web_libs INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(stomp_web_libs INTERFACE
  "${_deps}/lib/libSDL2_mixer.a" "${_deps}/lib/libSDL2.a" "${_deps}/lib/libimgui.a"
  "${_deps}/lib/libBulletDynamics.a" "${_deps}/lib/libBulletCollision.a" "${_deps}/lib/libLinearMath.a")

# The packed assets are mounted at /assets.
stomp_platform_library("/assets")
target_link_libraries(stomp_platform PUBLIC stomp_web_libs)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/monster/*.cpp src/abilities/*.cpp src/city/*.cpp src/enemies/*.cpp
  src/loot/*.cpp src/look/*.cpp src/services/*.cpp src/hud/*.cpp src/sound/*.cpp src/screens/*.cpp src/app/*.cpp)
add_library(stomp_game STATIC ${GAME_SOURCES})
target_link_libraries(stomp_game PUBLIC stomp_platform)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS web/*.cpp)
add_executable(stompville_web ${WEB_SOURCES})
target_link_libraries(stompville_web PRIVATE stomp_game)
set_target_properties(stompville_web PROPERTIES OUTPUT_NAME stompville SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${STOMP_WEB_OUT}")
# The shipped assets packed into stompville.data, mounted at /assets; the data folder (IndexedDB)
# at /data. The frames run from the page's animation frame: no threads, no blocking loop.
# The interface's four DejaVu faces (Debian's fonts-dejavu-core, cut down to the interface's characters
# by scripts/web/build.sh into STOMP_WEB_FONTS) at the path the desktop reads them from.
set(STOMP_WEB_FONTS "${CMAKE_BINARY_DIR}/fonts" CACHE PATH "the web build's cut-down interface fonts")
set(_fonts /usr/share/fonts/truetype/dejavu)
set(_font_files)
foreach(face DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique)
  list(APPEND _font_files "SHELL:--preload-file ${STOMP_WEB_FONTS}/${face}.ttf@${_fonts}/${face}.ttf")
  set_property(TARGET stompville_web APPEND PROPERTY LINK_DEPENDS "${STOMP_WEB_FONTS}/${face}.ttf")
endforeach()
# The headlines' display face, cut down the same way, at its desktop path too.
set(_display /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf)
list(APPEND _font_files "SHELL:--preload-file ${STOMP_WEB_FONTS}/LeagueSpartan-Bold.otf@${_display}")
set_property(TARGET stompville_web APPEND PROPERTY LINK_DEPENDS "${STOMP_WEB_FONTS}/LeagueSpartan-Bold.otf")
target_link_options(stompville_web PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" ${_font_files}
  # SDL's audio and its callbacks use two of emscripten's library functions (named in a file: the
  # build tool would read their "$" itself).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_funcs.json"
  -lidbfs.js -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sMODULARIZE=0 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=['_main','_stomp_web_start','_stomp_web_flushed','_stomp_web_hide','_stomp_web_heading','_stomp_web_charges','_stomp_web_save']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']")
set_property(TARGET stompville_web APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/assets")

# Batched compiles, as on the desktop (cmake/stomp_unity.cmake).
foreach(_target stomp_platform stomp_game)
  stomp_unity_build(${_target} 8)
endforeach()
