#pragma once
#include <string>

#include "platform/app/launch_options.h"

struct HeadlessResult {
    int exitCode = 0;
    std::string summary;
};

// Registers every engine and game type, builds the world with its systems and runs it headless.
HeadlessResult RunHeadless(const engine::LaunchOptions& options);
