#pragma once
// The program's command line, by the usual convention: an unknown option, a missing or bad value
// is an error (the caller prints it with the usage and exits with status 2); nothing is guessed.
#include <cstdint>
#include <string>

#include "platform/render/render_scale.h"

namespace engine {

// The largest values the counts take; above them the command line is an error naming the option.
inline constexpr int64_t kMaxFramesOption = 100'000'000;       // about 19 days at 60 frames a second
inline constexpr int64_t kMaxBenchFramesOption = 1'000'000;    // every frame's time is kept
inline constexpr double kMaxSecondsOption = 1'000'000.0;       // --max-seconds, --level-seconds
inline constexpr int64_t kMaxLevelOption = 1000;               // --level, --soak-levels (a level past the game's is refused at run time)
inline constexpr int64_t kMaxAttemptsOption = 1000;
inline constexpr int64_t kMaxSoakSeedsOption = 100'000;
inline constexpr int64_t kMaxWindowPixels = 7680 * 4320;       // 8K; one side at most 16384

struct LaunchOptions {
    bool headless = false;
    int64_t frames = -1;          // headless: frames to run (-1: no frame limit; maxSeconds still applies)
    double maxSeconds = 1500.0;   // headless: game-time limit in seconds; the run stops at whichever limit comes first
    uint64_t seed = 1;
    double frameTime = 1.0 / 60.0; // headless fixed frame time
    std::string dataDir;          // persistent data folder override (never empty when given)
    std::string assetsDir;        // assets folder override
    std::string scene;            // first scene override
    int level = 0;                // play this level (1-based, map order) straight after start-up; 0: the usual start
    std::string mode;             // with level: normal|hard1|hard2|free (default normal)
    double levelSeconds = 0.0;    // test option: every level's clock runs at most this long (0: as authored)
    std::string ads;              // local ad network behaviour: fill|nofill|fail|skip
    std::string remoteConfig;     // remote configuration document
    std::string adAppKey;         // overrides the ad SDK's application key setting (never logged)
    int windowWidth = 1280;       // desktop: --window WxH
    int windowHeight = 720;
    bool fullscreen = false;      // desktop: the whole display
    RenderScaleSetting renderScale = {}; // desktop: --render-scale auto|S (default auto)
    std::string screenshot;       // desktop: write the last of --frames frames (default 1) as a PNG
    int64_t benchFrames = 0;      // desktop: play this many frames and print the frame times
    bool playerHints = false;     // desktop test option: what a player sees of the goals, on stderr twice a second
    bool autoplay = false;        // the autopilot plays one level (--level, default 1) and prints its result
    std::string revive = "take";  // autoplay: take|decline the revive offer
    std::string levelEnd = "map"; // autoplay: the level-end window's button: next|map|restart
    bool checkContent = false;    // check the assets folder's content and print the problems found
    bool campaign = false;        // autoplay: every level from a fresh data folder, through the map
    bool soak = false;            // autoplay: every level in every mode for soakSeeds seeds, through the map
    int attempts = 3;             // campaign: tries of one level before it is passed over
    int soakSeeds = 3;            // soak: seeds from --seed on
    int soakLevels = 0;           // soak: only the first N levels (0: all)
    bool showHelp = false;
    // The first problem of the command line as one line naming the option; empty when there is none.
    // An unknown option's value and the key's value are never repeated in it.
    std::string error;
};

// Parses argv (argv[0] skipped); stops at the first error. Both "--name value" and "--name=value".
LaunchOptions ParseLaunchOptions(int argc, const char* const* argv);

// The checks that need the file system: --assets must name a folder that holds something.
// The one-line error, or "" when the paths are usable.
std::string CheckLaunchOptionPaths(const LaunchOptions& options);

std::string LaunchOptionsHelp();

} // namespace engine
