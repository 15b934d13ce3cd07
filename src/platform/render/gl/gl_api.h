#pragma once
// The GL entry points the drawing device uses: OpenGL 3.3 core through libepoxy on the desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser. Both run the same shader sources behind kGlslPrelude.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// The shading language's version line, and the first lines of every shader of ours: the version and,
// on GL ES, the precisions it leaves open.
#ifdef __EMSCRIPTEN__
#define STOMP_GLSL_VERSION "#version 300 es"
inline constexpr const char* kGlslPrelude = STOMP_GLSL_VERSION "\nprecision highp float;\nprecision highp int;\n";
#else
#define STOMP_GLSL_VERSION "#version 330 core"
inline constexpr const char* kGlslPrelude = STOMP_GLSL_VERSION "\n";
#endif
inline constexpr const char* kGlslVersion = STOMP_GLSL_VERSION;

} // namespace engine
