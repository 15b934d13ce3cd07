#include "platform/app/launch_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/app/desktop_session.h"
#include "platform/log/log.h"

namespace engine {
namespace {
template <class T> bool ParseNumber(std::string_view text, T& out) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}
} // namespace

LaunchOptions ParseLaunchOptions(int argc, const char* const* argv) {
    LaunchOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view value;
        bool hasValue = false;
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&](std::string_view name) -> bool {
            if (hasValue) return true;
            if (i + 1 < argc) {
                value = argv[++i];
                return true;
            }
            Log::Warning("Argument " + std::string(name) + " needs a value; ignored");
            return false;
        };
        auto bad = [&](std::string_view name) {
            Log::Warning("Bad value '" + std::string(value) + "' for " + std::string(name) + "; using the default");
        };
        if (arg == "--headless") o.headless = true;
        else if (arg == "--help" || arg == "-h") o.showHelp = true;
        else if (arg == "--frames") {
            if (takeValue(arg) && (!ParseNumber(value, o.frames) || o.frames < 0)) { o.frames = -1; bad(arg); }
        } else if (arg == "--seed") {
            if (takeValue(arg) && !ParseNumber(value, o.seed)) bad(arg);
        } else if (arg == "--max-seconds") {
            double s = 0;
            if (takeValue(arg)) {
                if (ParseNumber(value, s) && s > 0 && std::isfinite(s)) o.maxSeconds = s;
                else bad(arg);
            }
        } else if (arg == "--data-dir") {
            if (takeValue(arg)) o.dataDir = value;
        } else if (arg == "--assets") {
            if (takeValue(arg)) o.assetsDir = value;
        } else if (arg == "--scene") {
            if (takeValue(arg)) o.scene = value;
        } else if (arg == "--level") {
            if (takeValue(arg) && (!ParseNumber(value, o.level) || o.level < 1)) { o.level = 0; bad(arg); }
        } else if (arg == "--mode") {
            if (takeValue(arg)) {
                if (value == "normal" || value == "hard1" || value == "hard2" || value == "free") o.mode = value;
                else bad(arg);
            }
        } else if (arg == "--remote-config") {
            if (takeValue(arg)) o.remoteConfig = value;
        } else if (arg == "--ad-app-key") {
            if (takeValue(arg)) o.adAppKey = value;
        } else if (arg == "--ads") {
            if (takeValue(arg)) {
                if (value == "fill" || value == "nofill" || value == "fail" || value == "skip") o.ads = value;
                else bad(arg);
            }
        } else if (arg == "--window") {
            if (takeValue(arg) && !ParseWindowSize(std::string(value), o.windowWidth, o.windowHeight)) bad(arg);
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--screenshot") {
            if (takeValue(arg)) o.screenshot = value;
        } else if (arg == "--bench-frames") {
            if (takeValue(arg) && (!ParseNumber(value, o.benchFrames) || o.benchFrames < 1)) { o.benchFrames = 0; bad(arg); }
        } else {
            // Only an option's name is echoed: a mistyped option may carry a secret as its value.
            if (arg.starts_with("-")) Log::Warning("Unknown argument '" + std::string(arg) + "' ignored (see --help)");
            else Log::Warning("An argument without an option was ignored (see --help)");
            o.extra.emplace_back(argv[i] ? argv[i] : "");
        }
    }
    return o;
}

std::string LaunchOptionsHelp() {
    return "stompville [options]\n"
           "  --headless           no window, no GPU, no sound; prints the result of the run\n"
           "  --frames N           headless: run N frames\n"
           "  --max-seconds S      headless: stop after S simulated seconds (default 600)\n"
           "  --seed S             seed of the random source (default 1)\n"
           "  --data-dir DIR       folder for the saved state and the service files\n"
           "  --assets DIR         folder of the game's assets\n"
           "  --scene NAME         first scene (default LoadingScene)\n"
           "  --level N            play level N of the map (1 = the first) right after start-up\n"
           "  --mode MODE          with --level: normal|hard1|hard2|free (default normal)\n"
           "  --ads MODE           local adverts: fill|nofill|fail|skip\n"
           "  --remote-config FILE remote configuration document\n"
           "  --ad-app-key KEY     application key of the advertising SDK (default: the services setting)\n"
           "  --window WxH         window size in pixels (default 1280x720)\n"
           "  --fullscreen         fill the whole display\n"
           "  --screenshot FILE    render --frames frames (default 1) and write the last as a PNG\n"
           "  --bench-frames N     play N frames and print the median and 99th-percentile frame time\n";
}

} // namespace engine
