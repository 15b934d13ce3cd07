#pragma once
// Runs part of a test in a child process and hands back the text it wrote, as a separate launch of
// the program would: nothing the child does reaches the test's own process.
#include <filesystem>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/log/log.h"

namespace test_support {

// Whole levels take minutes under the sanitizers: such tests play a shorter slice there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// An empty per-process folder under the temporary folder (parallel test runs never share one).
inline std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

inline std::string RunInChild(const std::function<std::string()>& run) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        engine::Log::SetConsoleEnabled(false);
        const std::string text = run();
        if (write(fds[1], text.data(), text.size()) < 0) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

} // namespace test_support
