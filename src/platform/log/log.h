#pragma once
// The engine log: info, warning and error lines. Goes to the console through spdlog;
// tests attach a capturing sink and assert on what was written.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// Silences console output (the capture still records). Used by tests and benchmarks.
void SetConsoleEnabled(bool enabled);
} // namespace Log

// Records every line written while it lives. Captures nest; each one sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy taken under the log's lock: safe while other threads are still logging.
    std::vector<LogLine> lines() const;
    bool Contains(std::string_view text) const;             // a line equal to text
    bool ContainsSubstring(std::string_view part) const;    // a line that contains part
    int Count(std::string_view text) const;
    void Clear();

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> m_lines;
};

} // namespace engine
