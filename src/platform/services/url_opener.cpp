#include "platform/services/url_opener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {
namespace {

bool HasUnsafeCharacters(std::string_view address) {
    return std::any_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

// Runs xdg-open with the address as its only argument. The intermediate child exits at once
// and is reaped here, so the opener runs detached and leaves no zombie.
bool LaunchSystemOpener(const std::string& address) {
    // Built before fork: between fork and exec only async-signal-safe calls are allowed.
    char program[] = "xdg-open";
    std::string argument = address;
    char* argv[] = {program, argument.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        Log::Error(fmt::format("Open URL failed: cannot start xdg-open: {}", std::strerror(errno)));
        return false;
    }
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execvp(program, argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Error("Open URL failed: cannot start xdg-open");
        return false;
    }
    return true;
}

} // namespace

bool IsAllowedUrlScheme(std::string_view address) {
    return address.starts_with("market:") || address.starts_with("https:");
}

bool LocalUrlOpener::OpenUrl(std::string_view address) {
    if (address.empty() || HasUnsafeCharacters(address)) {
        Log::Warning("Open URL refused: the address is empty or holds spaces or control characters");
        return false;
    }
    Log::Info(fmt::format("Open URL: {}", address));
    m_opened.emplace_back(address);
    if (!m_settings.launchSystemOpener) return true;
    if (!IsAllowedUrlScheme(address)) {
        Log::Warning(fmt::format("Open URL refused: scheme not allowed: {}", address));
        return false;
    }
    return LaunchSystemOpener(std::string(address));
}

} // namespace engine
