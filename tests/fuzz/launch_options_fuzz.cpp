// Launch options: the input is the argument list, split at NUL bytes. A refused command line gives
// one short line naming the problem that does not depend on the ad key; an accepted one, written back as
// options, parses to the same options.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fuzz_support.h"
#include "platform/app/launch_options.h"

using engine::LaunchOptions;

namespace {

LaunchOptions Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"stompville"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return engine::ParseLaunchOptions(static_cast<int>(argv.size()), argv.data());
}

std::vector<std::string> WriteBack(const LaunchOptions& o) {
    std::vector<std::string> args;
    if (o.headless) args.emplace_back("--headless");
    if (o.showHelp) args.emplace_back("--help");
    if (o.frames >= 0) args.push_back(fmt::format("--frames={}", o.frames));
    args.push_back(fmt::format("--max-seconds={}", o.maxSeconds)); // {} is the shortest exact form
    args.push_back(fmt::format("--seed={}", o.seed));
    auto text = [&](const char* name, const std::string& value) {
        if (!value.empty()) args.push_back(fmt::format("{}={}", name, value));
    };
    text("--data-dir", o.dataDir);
    text("--assets", o.assetsDir);
    text("--scene", o.scene);
    if (o.level > 0) args.push_back(fmt::format("--level={}", o.level));
    text("--mode", o.mode);
    text("--ads", o.ads);
    text("--remote-config", o.remoteConfig);
    text("--ad-app-key", o.adAppKey);
    return args;
}

bool Same(const LaunchOptions& a, const LaunchOptions& b) {
    return a.headless == b.headless && a.frames == b.frames && a.maxSeconds == b.maxSeconds && a.seed == b.seed &&
           a.dataDir == b.dataDir && a.assetsDir == b.assetsDir && a.scene == b.scene && a.level == b.level &&
           a.mode == b.mode && a.ads == b.ads && a.remoteConfig == b.remoteConfig && a.adAppKey == b.adAppKey &&
           a.showHelp == b.showHelp && a.error == b.error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() <= 64; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    const LaunchOptions o = Parse(args);
    if (!o.error.empty()) {
        fuzz::Check(o.error.find('\n') == std::string::npos && o.error.size() <= 160, "an error is not one short line", o.error);
        // The ad key never shows in an error: the same line with another key of the same length gives
        // the same error. (Looking for the key's text in the error would fire whenever the key happens
        // to be a word of the message, such as "--autoplay".)
        for (size_t i = 0; i < args.size(); ++i) {
            if (!args[i].starts_with("--ad-app-key=") || args[i].size() == 13) continue;
            std::vector<std::string> other = args;
            for (size_t c = 13; c < other[i].size(); ++c) other[i][c] = other[i][c] == 'x' ? 'y' : 'x';
            const LaunchOptions changed = Parse(other);
            fuzz::Check(changed.error == o.error, "the ad key changes the error", o.error + " | " + changed.error);
        }
        return 0;
    }
    // The data folder is never empty and never chosen without --data-dir.
    bool named = false;
    for (const std::string& a : args) named = named || a.starts_with("--data-dir");
    fuzz::Check(o.dataDir.empty() || named, "a data folder came from nowhere");
    const LaunchOptions again = Parse(WriteBack(o));
    fuzz::Check(Same(again, o), "accepted options do not parse back the same", again.error);
    return 0;
}
