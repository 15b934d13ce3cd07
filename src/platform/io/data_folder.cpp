/*
 * Resolves the per-user folder from an override or a cached default, both guarded by one mutex,
 * then creates it on disk after the lock is released.
 */
#include "platform/io/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {
namespace {

std::mutex g_folderMutex;
std::string g_override;
std::string g_default; // looked up once

// The size check keeps the root folder: "///" becomes "/", not an empty string, which would read
// as no folder.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string LookUpDefault() {
    if (char* pref = SDL_GetPrefPath("Stompville", "Stompville")) {
        std::string path = WithoutTrailingSlash(pref);
        SDL_free(pref);
        return path;
    }
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; otherwise the path would start at the filesystem root.
    if (home && *home) {
        Log::Warning(fmt::format("No platform data folder ({}); using $HOME/.local/share/Stompville", SDL_GetError()));
        return WithoutTrailingSlash(home) + "/.local/share/Stompville";
    }
    Log::Error("No data folder: neither the platform nor $HOME gives one");
    return {};
}

} // namespace

std::string PersistentDataPath() {
    std::string path;
    {
        std::lock_guard lock(g_folderMutex);
        // A failed lookup leaves g_default empty, so the next call tries again.
        if (g_override.empty() && g_default.empty()) g_default = LookUpDefault();
        path = g_override.empty() ? g_default : g_override;
    }
    if (path.empty()) return path;
    std::error_code ec;
    // Runs on every call, so a folder deleted meanwhile is recreated; ec receives failures instead
    // of an exception.
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path, ec)) {
        Log::Error(fmt::format("Data folder unusable: {} ({})", path, ec ? ec.message() : "not a folder"));
        return {};
    }
    return path;
}

void SetPersistentDataPath(const std::string& path) {
    std::lock_guard lock(g_folderMutex);
    g_override = path.empty() ? std::string() : WithoutTrailingSlash(path);
}

} // namespace engine
