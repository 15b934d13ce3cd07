#pragma once
// The launch options of a headless autoplayed level, as `stompville --headless --autoplay` reads them.
#include <cstdint>
#include <string>

#include "platform/app/launch_options.h"

namespace test_support {

inline engine::LaunchOptions AutoplayOptions(int level, const std::string& mode, uint64_t seed, const std::string& dataDir) {
    engine::LaunchOptions options;
    options.headless = true;
    options.autoplay = true;
    options.level = level;
    options.mode = mode;
    options.seed = seed;
    options.dataDir = dataDir;
    return options;
}

} // namespace test_support
