#pragma once
// The program's command line. A wrong argument gets a log line and its default; it never stops the game.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct LaunchOptions {
    bool headless = false;
    int64_t frames = -1;          // headless: frames to run (-1: until the game ends, capped by maxSeconds)
    double maxSeconds = 600.0;    // headless safety cap in simulated seconds
    uint64_t seed = 1;
    double frameTime = 1.0 / 60.0; // headless fixed frame time
    std::string dataDir;          // persistent data folder override
    std::string assetsDir;        // assets folder override
    std::string scene;            // first scene override
    int level = 0;                // play this level (1-based, map order) straight after start-up; 0: the usual start
    std::string mode;             // with level: normal|hard1|hard2|free (default normal)
    std::string ads;              // local ad network behaviour: fill|nofill|fail|skip
    std::string remoteConfig;     // remote configuration document
    std::string adAppKey;         // overrides the ad SDK's application key setting (never logged)
    int windowWidth = 1280;       // desktop: --window WxH
    int windowHeight = 720;
    bool fullscreen = false;      // desktop: the whole display
    std::string screenshot;       // desktop: write the last of --frames frames (default 1) as a PNG
    int64_t benchFrames = 0;      // desktop: play this many frames and print the frame times
    bool showHelp = false;
    std::vector<std::string> extra; // unknown arguments (logged)
};

// Parses argv (argv[0] skipped). Writes a warning per bad or unknown argument.
LaunchOptions ParseLaunchOptions(int argc, const char* const* argv);
std::string LaunchOptionsHelp();

} // namespace engine
