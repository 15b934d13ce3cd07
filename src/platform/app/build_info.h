#pragma once
// Facts about this build.
#include <string_view>

namespace engine {

#ifdef NDEBUG
inline constexpr bool kDevelopmentBuild = false;
#else
inline constexpr bool kDevelopmentBuild = true; // the dev and asan presets
#endif

#ifndef STOMP_VERSION
#define STOMP_VERSION "0.0.0"
#endif
inline constexpr std::string_view kApplicationVersion = STOMP_VERSION;
inline constexpr std::string_view kApplicationIdentifier = "com.stompville.game";

} // namespace engine
