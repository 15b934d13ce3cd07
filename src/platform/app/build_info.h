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

// The browser build runs on one thread: no worker threads may be started (the advert network then
// runs on the game's clock, as in headless runs).
#ifdef __EMSCRIPTEN__
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

} // namespace engine
