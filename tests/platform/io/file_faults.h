#pragma once
// Faults for file tests: a full disk (this process's file-size limit, so every write past a few
// bytes fails as on a full disk) and a guard for calls that would hang on a FIFO.
#include <chrono>
#include <csignal>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace test_faults {

// Writes that would make a file longer than `bytes` fail (EFBIG) until the scope ends.
class FullDiskScope {
public:
    explicit FullDiskScope(rlim_t bytes = 4) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDiskScope() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FullDiskScope(const FullDiskScope&) = delete;
    FullDiskScope& operator=(const FullDiskScope&) = delete;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// Runs `call` and says whether it returned within two seconds. When it did not (it waits for a
// writer on `fifo`), the FIFO is opened for writing once so that the call ends and the test fails
// instead of hanging.
template <class F> bool ReturnsWithoutWaiting(F&& call, const std::string& fifo) {
    auto done = std::async(std::launch::async, std::forward<F>(call));
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return false;
}

} // namespace test_faults
