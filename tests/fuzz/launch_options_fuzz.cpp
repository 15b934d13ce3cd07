// Launch options: the input is the argument list, split at NUL bytes. A refused command line gives
// one short line naming the problem and never repeats the ad key; an accepted one, written back as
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
        // An ad key given before the mistake is never repeated (unless the faulty argument itself holds it).
        for (const std::string& a : args) {
            if (!a.starts_with("--ad-app-key=") || a.size() < 21) continue;
            const std::string key = a.substr(13);
            bool elsewhere = false;
            for (const std::string& other : args) elsewhere = elsewhere || (&other != &a && other.find(key) != std::string::npos);
            bool plain = true;
            for (char c : key) plain = plain && c > 0x20 && c < 0x7f && c != '?';
            if (plain && !elsewhere)
                fuzz::Check(o.error.find(key) == std::string::npos, "the ad key is repeated in an error", o.error);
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
