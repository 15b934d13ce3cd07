#pragma once
// The persistent data folder: where the saved state and other per-user files live.
#include <string>

namespace engine {

// The folder without a trailing slash, created when missing. By default the platform's
// per-application data directory ("Stompville"/"Stompville"), else $HOME/.local/share/Stompville.
// Empty when no folder can be made (logged); callers then skip their file work.
std::string PersistentDataPath();

// Replaces the default (the program's --data-dir). An empty path goes back to the default.
void SetPersistentDataPath(const std::string& path);

} // namespace engine
