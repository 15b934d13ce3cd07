#pragma once
// Runs part of a test in a child process and hands back the text it wrote, as a separate launch of
// the program would: nothing the child does reaches the test's own process.
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/log/log.h"

namespace test_support {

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
