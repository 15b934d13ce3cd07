#pragma once
// Shared by the fuzz targets: a quiet log, a scratch folder per process, and the check that stops
// the run with a message (libFuzzer keeps the input that triggered it).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/log/log.h"

namespace fuzz {

// Fails the run: the property named by `what` does not hold for this input.
[[noreturn]] inline void Fail(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz property broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size() > 2000 ? 2000 : detail.size()), detail.data());
    std::abort();
}

inline void Check(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) Fail(what, detail);
}

inline void QuietLog() { engine::Log::SetConsoleEnabled(false); }

// A folder of this process under /tmp, made once; removed at exit.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / ("stomp_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("stomp_fuzz_" + std::to_string(::getpid())),
                                        ec);
        });
        return p;
    }();
    return folder;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as the asset file `relative` of a scratch assets folder (made the assets folder
// once) and returns its path: the loaders then read it the way they read shipped content.
inline std::string WriteAsset(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path path = ScratchFolder() / "assets" / relative;
    std::filesystem::create_directories(path.parent_path());
    if (std::FILE* file = std::fopen(path.string().c_str(), "wb")) {
        if (size > 0 && std::fwrite(data, 1, size, file) != size) Fail("the scratch asset could not be written");
        std::fclose(file);
    } else {
        Fail("the scratch asset could not be made", path.string());
    }
    return path.string();
}

inline std::string ScratchAssets() { return (ScratchFolder() / "assets").string(); }

} // namespace fuzz
