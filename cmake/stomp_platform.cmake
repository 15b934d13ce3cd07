# The engine layer's library, for the desktop and the browser build alike: every file of src/platform
# (folders add files without touching a list) and the one generated object that knows where the
# shipped assets are (engine::Assets::BuiltInDir): the checkout's folder on the desktop, the packed
# assets' mount point in the browser. Each build links its own libraries to it.
function(stomp_platform_library assets_dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/built_in_dir.cpp CONTENT
    "#include \"platform/scene/assets.h\"\nconst char* engine::Assets::BuiltInDir() { return \"${assets_dir}\"; }\n")
  add_library(stomp_platform STATIC ${_sources} ${CMAKE_BINARY_DIR}/generated/built_in_dir.cpp)
  target_include_directories(stomp_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(stomp_platform PUBLIC STOMP_VERSION="${PROJECT_VERSION}")
endfunction()
