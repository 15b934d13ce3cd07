/*
 * Gives tests a scratch directory tied to an object's lifetime, a polling wait for results
 * produced elsewhere, and whole-file text reading and writing. A test typically writes into the
 * directory, starts some work, waits for its result and reads it back. The TempFolder must outlive
 * that work, because its destructor deletes the directory.
 */
#pragma once
// Small helpers for the service tests: a scratch folder and polling with a deadline.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace services_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stomp_services_XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself; if it fails, m_path stays empty
        // and the destructor deletes nothing.
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

template <class Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The predicate is tested before the deadline, so a condition that already holds succeeds even
    // with a zero timeout.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // function returns.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    // A file that cannot be opened yields an empty string.
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace services_test
