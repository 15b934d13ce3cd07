// The game's main program: a desktop window when one can be opened, or --headless (no window, no GPU,
// no sound) on a fixed frame time with a seeded random source, printing the result of the run.
// --autoplay: the autopilot plays one level; headless, its result is one JSON line on stdout.
// --check-content: the content check; its problems and summary on stdout.
// --autoplay --campaign / --soak: many levels through the map, one JSON line each and a summary.
// Exit status: 0 clean run, 1 a run that could not keep or start the game (see the summary), 2 a bad
// command line.
#include <cstdio>
#include <string>

#include "app/autoplay_run.h"
#include "app/content_check.h"
#include "app/campaign_run.h"
#include "app/desktop_run.h"
#include "app/game_setup.h"
#include "core/persistent_data_manager.h"
#include "platform/app/launch_options.h"
#include "platform/log/log.h"

int main(int argc, char** argv) {
    // The frame that saves only copies the progress; the writing runs on the save writer's thread.
    PersistentDataManager::SetThreadedSaves(StateFileWriter::ThreadsAvailable());
    engine::LaunchOptions options = engine::ParseLaunchOptions(argc, argv);
    if (options.error.empty() && !options.showHelp) options.error = engine::CheckLaunchOptionPaths(options);
    if (!options.error.empty()) {
        std::fprintf(stderr, "stompville: %s\n%s", options.error.c_str(), engine::LaunchOptionsHelp().c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(engine::LaunchOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (options.checkContent) return RunContentCheck(options);
    // Many levels run without a window, as fast as the machine allows.
    if (options.autoplay && (options.campaign || options.soak)) {
        const CampaignRunResult result = RunCampaign(options, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        return result.exitCode;
    }
    if (!options.headless) return RunDesktop(options).exitCode;
    if (options.autoplay) {
        const AutoplayRunResult result = RunAutoplay(options);
        if (!result.commandLineError.empty()) {
            std::fprintf(stderr, "stompville: %s\n", result.commandLineError.c_str());
            return result.exitCode;
        }
        engine::Log::Info("Autoplay: " + result.report.Readable());
        std::printf("%s\n", result.report.Json().c_str());
        return result.exitCode;
    }
    const HeadlessResult result = RunHeadless(options);
    std::printf("%s\n", result.summary.c_str());
    return result.exitCode;
}
