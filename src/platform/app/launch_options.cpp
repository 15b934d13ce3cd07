/*
 * Turns the words of the command line into a LaunchOptions value, and separately checks the one
 * option that needs the disk. The parser makes a single pass: it splits a word into name and
 * value, then a chain of comparisons hands the value to a small helper that checks and stores it
 * or records an error. The first error ends the pass. Rules between options are tested after the
 * pass, when every flag has its final value, so their order on the line does not matter. Those
 * later tests run only while the error is still empty, so the first problem found is the one
 * reported.
 */
#include "platform/app/launch_options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

#include "platform/app/desktop_session.h"
#include "platform/io/parse_number.h"

namespace engine {
namespace {

// Echoed text is cut, and control characters are shown as '?', so that one line stays one line.
std::string Shown(std::string_view text) {
    // Counted in bytes: a text of 41 bytes is shown as its first 40 and "...", one of 40 is shown
    // whole.
    constexpr size_t kMax = 40;
    std::string shown;
    // The cast matters where char is signed: a byte from 0x80 up would be negative there, count as
    // below 0x20 and turn UTF-8 text into question marks.
    for (char c : text.substr(0, kMax)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > kMax) shown += "...";
    return shown;
}

// The match is exact and case-sensitive, so "Fill" is not "fill".
bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
    for (std::string_view a : allowed)
        if (value == a) return true;
    return false;
}

} // namespace

// On an error the result still holds whatever was stored before it, so a caller has to look at the
// error first. Asking for help does not end the pass: a bad option after --help still gives an
// error.
LaunchOptions ParseLaunchOptions(int argc, const char* const* argv) {
    LaunchOptions o;
    std::string autoplayOnly;
    std::string runOnly; // an option of --campaign or --soak, seen before them or without them
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        // A null entry is read as an empty word, which ends in the "unexpected argument" error.
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b". Words with a
        // single dash are not split.
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Taken after the split, so messages built from the name cannot contain an inline value.
        const std::string name(arg);
        auto fail = [&](std::string message) { o.error = std::move(message); };
        // The next word is the value unless the option carried one; a following option is no value.
        auto takeValue = [&]() -> bool {
            // Only a leading "--" marks the next word as an option. "--level -5" therefore takes
            // "-5" as the value, and the range check refuses it. A value that does begin with "--"
            // has to be written inline, as in "--scene=--x".
            if (!inlineValue) {
                if (i + 1 >= argc || !argv[i + 1] || std::string_view(argv[i + 1]).starts_with("--")) {
                    fail(fmt::format("option {} needs a value", name));
                    return false;
                }
                // Advances the loop's own index, captured by reference; without that the value
                // would be parsed again as an option.
                value = argv[++i];
            }
            // Catches both "--scene=" and an empty quoted word. This is what lets an empty string
            // in the text options mean "not given".
            if (value.empty()) {
                fail(fmt::format("option {} needs a value", name));
                return false;
            }
            return true;
        };
        // Call this only after takeValue has succeeded: it quotes the value, and it would
        // overwrite the more exact error set there.
        auto bad = [&](std::string_view expected) {
            fail(fmt::format("bad value '{}' for {} ({})", Shown(value), name, expected));
        };
        // Giving a flag twice is harmless, but "--headless=1" is refused, and so is
        // "--headless=0", rather than being read as on.
        auto flag = [&](bool& target) {
            if (inlineValue) fail(fmt::format("option {} takes no value", name));
            else target = true;
        };

        // A whole number in [low, high]; the bound is named so that a huge count is refused up front
        // instead of exhausting memory or time later.
        auto count = [&](auto& target, int64_t low, int64_t high) {
            // The number is parsed and range-checked as 64 bits before it is narrowed. The limits
            // passed for the int fields all fit an int, so the conversion cannot change the value;
            // a new limit has to keep to that.
            if (!takeValue()) return;
            int64_t parsed = 0;
            // For an auto& parameter decltype gives a reference type, so the reference is stripped
            // to get the plain int or int64_t to convert to.
            if (ParseNumber(value, parsed) && parsed >= low && parsed <= high) target = static_cast<std::remove_reference_t<decltype(target)>>(parsed);
            else bad(fmt::format("a whole number, {} to {}", low, high));
        };
        // The flag chooses whether the lower bound itself is allowed: "--max-seconds 0" is refused
        // while "--level-seconds 1" is accepted. A refused value leaves the target at its default.
        auto seconds = [&](double& target, double low, bool lowIncluded) {
            if (!takeValue()) return;
            double parsed = 0;
            if (ParseNumber(value, parsed) && std::isfinite(parsed) && (lowIncluded ? parsed >= low : parsed > low) &&
                parsed <= kMaxSecondsOption)
                target = parsed;
            else if (lowIncluded) bad(fmt::format("seconds, {} to {:.0f}", low, kMaxSecondsOption));
            else bad(fmt::format("seconds, more than {}, at most {:.0f}", low, kMaxSecondsOption));
        };

        if (arg == "--headless") flag(o.headless);
        else if (arg == "--help" || arg == "-h") flag(o.showHelp);
        else if (arg == "--frames") {
            // Zero is a valid count here and differs from the default of -1, which means no frame
            // limit.
            count(o.frames, 0, kMaxFramesOption);
        } else if (arg == "--seed") {
            if (takeValue() && !ParseNumber(value, o.seed)) bad("a whole number, 0 or more");
        } else if (arg == "--max-seconds") {
            seconds(o.maxSeconds, 0, false);
        } else if (arg == "--data-dir") {
            if (takeValue()) o.dataDir = value;
        } else if (arg == "--assets") {
            if (takeValue()) o.assetsDir = value;
        } else if (arg == "--scene") {
            if (takeValue()) o.scene = value;
        } else if (arg == "--level") {
            // Starts at 1 because 0 stands for "no level given"; the check after the loop relies
            // on that.
            count(o.level, 1, kMaxLevelOption);
        } else if (arg == "--mode") {
            if (takeValue()) {
                if (OneOf(value, {"normal", "hard1", "hard2", "free"})) o.mode = value;
                else bad("normal, hard1, hard2 or free");
            }
        } else if (arg == "--level-seconds") {
            seconds(o.levelSeconds, 1, true);
        } else if (arg == "--remote-config") {
            if (takeValue()) o.remoteConfig = value;
        } else if (arg == "--ad-app-key") {
            // Takes any non-empty text. With no format check the key never reaches the message
            // that quotes a bad value.
            if (takeValue()) o.adAppKey = value;
        } else if (arg == "--ads") {
            if (takeValue()) {
                if (OneOf(value, {"fill", "nofill", "fail", "skip"})) o.ads = value;
                else bad("fill, nofill, fail or skip");
            }
        } else if (arg == "--window") {
            // Parsed into locals so that a refused size leaves both defaults in place. The sides
            // and the area are limited separately: 8192x4096 has allowed sides, but its 33,554,432
            // pixels exceed the limit of 33,177,600.
            int w = 0, h = 0;
            if (takeValue()) {
                // The window's pixels are read back whole for a screenshot: at most an 8K picture.
                if (ParseWindowSize(std::string(value), w, h) && int64_t{w} * h <= kMaxWindowPixels) {
                    o.windowWidth = w;
                    o.windowHeight = h;
                } else {
                    bad(fmt::format("WIDTHxHEIGHT in pixels, at most {} pixels in all", kMaxWindowPixels));
                }
            }
        } else if (arg == "--fullscreen") {
            flag(o.fullscreen);
        } else if (arg == "--render-scale") {
            if (takeValue() && !ParseRenderScale(std::string(value), o.renderScale)) bad(fmt::format("auto or a number from {} to 1", kMinRenderScale));
        } else if (arg == "--screenshot") {
            if (takeValue()) o.screenshot = value;
        } else if (arg == "--bench-frames") {
            count(o.benchFrames, 1, kMaxBenchFramesOption);
        } else if (arg == "--player-hints") {
            flag(o.playerHints);
        } else if (arg == "--autoplay") {
            flag(o.autoplay);
        } else if (arg == "--check-content") {
            flag(o.checkContent);
        } else if (arg == "--revive") {
            if (takeValue()) {
                if (OneOf(value, {"take", "decline"})) o.revive = value;
                else bad("take or decline");
            }
        } else if (arg == "--level-end") {
            if (takeValue()) {
                if (OneOf(value, {"next", "map", "restart"})) o.levelEnd = value;
                else bad("next, map or restart");
            }
        } else if (arg == "--campaign") {
            flag(o.campaign);
        } else if (arg == "--soak") {
            flag(o.soak);
        } else if (arg == "--attempts") {
            count(o.attempts, 1, kMaxAttemptsOption);
        } else if (arg == "--soak-seeds") {
            count(o.soakSeeds, 1, kMaxSoakSeedsOption);
        } else if (arg == "--soak-levels") {
            // Zero cannot be typed, since it is the default that means all levels.
            count(o.soakLevels, 1, kMaxLevelOption);
        } else if (arg.starts_with("-")) {
            // Only the name: a mistyped option may carry a secret as its value.
            fail(fmt::format("unknown option {}", Shown(arg)));
        } else {
            fail("unexpected argument without an option");
        }
        // Only the name is noted, because --autoplay may still follow. The last such option wins:
        // "--campaign --revive take" without --autoplay complains about --revive.
        if (name == "--revive" || name == "--level-end" || name == "--campaign" || name == "--soak") autoplayOnly = name;
        if (name == "--attempts" && !o.campaign) runOnly = name;
        if ((name == "--soak-seeds" || name == "--soak-levels") && !o.soak) runOnly = name;
    }
    // Options that steer the autopilot mean nothing without it; the order on the line is free.
    if (o.error.empty() && !o.autoplay && !autoplayOnly.empty())
        o.error = fmt::format("option {} needs --autoplay", autoplayOnly);
    // Comes after the --autoplay test, so "--campaign --soak" alone is first told that --soak
    // needs --autoplay.
    if (o.error.empty() && o.campaign && o.soak) o.error = "options --campaign and --soak exclude each other";
    // Both runs choose their levels themselves, so a single level contradicts them.
    if (o.error.empty() && (o.campaign || o.soak) && o.level > 0)
        o.error = fmt::format("option --level does not go with {}", o.campaign ? "--campaign" : "--soak");
    if (o.error.empty() && !runOnly.empty()) {
        // The flags are tested again because they may have been set after the name was noted:
        // "--attempts 5 --campaign" leaves a name behind but passes here. Each test is true for
        // the other kind of option, so at most one of them fails.
        const bool attemptsOk = runOnly != "--attempts" || o.campaign;
        const bool soakOk = runOnly == "--attempts" || o.soak;
        if (!attemptsOk) o.error = "option --attempts needs --campaign";
        else if (!soakOk) o.error = fmt::format("option {} needs --soak", runOnly);
    }
    return o;
}

// Only --assets is examined; when it was not given there is nothing to check and the result is
// empty.
std::string CheckLaunchOptionPaths(const LaunchOptions& options) {
    namespace fs = std::filesystem;
    if (!options.assetsDir.empty()) {
        // The overloads taking an error code do not throw for a missing or unreadable path;
        // is_directory then just returns false.
        std::error_code ec;
        if (!fs::is_directory(options.assetsDir, ec))
            return fmt::format("option --assets: no folder '{}'", Shown(options.assetsDir));
        // On failure is_empty returns false, so the code has to be tested after the call. A folder
        // that cannot be listed is reported as empty.
        if (fs::is_empty(options.assetsDir, ec) || ec)
            return fmt::format("option --assets: folder '{}' is empty", Shown(options.assetsDir));
    }
    return {};
}

// The defaults in this text are typed by hand (1500 seconds, 1280x720, 3 attempts, 3 seeds), so a
// changed default in LaunchOptions has to be changed here too.
std::string LaunchOptionsHelp() {
    return "usage: stompville [options]\n"
           "  --headless           no window, no GPU, no sound; prints the result of the run\n"
           "  --frames N           headless: stop after N frames\n"
           "  --max-seconds S      headless: stop after S seconds of game time (default 1500);\n"
           "                       with --frames the run stops at whichever limit comes first\n"
           "  --seed S             seed of the random source (default 1)\n"
           "  --data-dir DIR       folder for the saved state and the service files\n"
           "  --assets DIR         folder of the game's assets\n"
           "  --scene NAME         first scene (default LoadingScene)\n"
           "  --level N            play level N of the map (1 = the first) right after start-up\n"
           "  --mode MODE          with --level: normal|hard1|hard2|free (default normal)\n"
           "  --level-seconds S    test option: every level's clock runs at most S seconds\n"
           "  --ads MODE           local adverts: fill|nofill|fail|skip\n"
           "  --remote-config FILE remote configuration document\n"
           "  --ad-app-key KEY     application key of the advertising SDK (default: the services setting)\n"
           "  --window WxH         window size in pixels (default 1280x720)\n"
           "  --fullscreen         fill the whole display\n"
           "  --render-scale S     share of the window's resolution the 3D picture is drawn at, 0.5 to 1,\n"
           "                       or auto (the default): full, lowered only while frames run over 16.7 ms\n"
           "  --screenshot FILE    render --frames frames (default 1) and write the last as a PNG\n"
           "  --bench-frames N     play N frames and print the median and 99th-percentile frame time\n"
           "  --player-hints       test option: twice a second, a log line with the bearing and distance\n"
           "                       from the monster to the nearest goal of the level (for scripted play)\n"
           "  --autoplay           the autopilot plays one level (--level, default 1; --mode, --seed) through\n"
           "                       the touch and button input and prints its result as one JSON line\n"
           "  --revive MODE        with --autoplay: take|decline the revive offer (default take)\n"
           "  --level-end BUTTON   with --autoplay: next|map|restart on the level-end window (default map)\n"
           "  --check-content      check every scene, template and settings asset (of --assets) and print\n"
           "                       one line per problem and a summary; exit status 1 when there is one\n"
           "  --campaign           with --autoplay: from a fresh data folder (a temporary one unless --data-dir\n"
           "                       names one), play every level through the map until all are won or a\n"
           "                       limit is hit (--frames for the run, --max-seconds per level, --attempts);\n"
           "                       one JSON line per level, a JSON summary and a readable summary\n"
           "  --attempts N         with --campaign: tries of one level before it is passed over (default 3)\n"
           "  --soak               with --autoplay: every level in every mode for --soak-seeds seeds from --seed\n"
           "                       on, back to back through the map; fails on any error line\n"
           "  --soak-seeds N       with --soak: number of seeds (default 3)\n"
           "  --soak-levels N      with --soak: only the first N levels (default all)\n"
           "  --help               this text\n"
           "Exit status: 0 after a clean run, 1 when saves failed, the data folder was unusable or the\n"
           "first scene could not be loaded, 2 for a bad command line.\n";
}

} // namespace engine
