/*
 * Sends each log line first to every live LogCapture and then, while the console is on, to a
 * stderr logger. The level functions all go through Write, and a LogCapture enters the shared list
 * when constructed and leaves it when destroyed. One mutex guards that list, the console flag and
 * the captured lines.
 */
#include "platform/log/log.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {
// The log is the process's one output channel (stderr and the captures tests attach), not run state.
std::mutex g_logMutex;
std::vector<LogCapture*> g_captures;
bool g_console = true;

// Log lines go to stderr: stdout carries only a program's results (the headless summary).
spdlog::logger& Console() {
    // Created by the first line that reaches the console, so a process that silences it beforehand
    // never creates the logger.
    static const std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_mt("stompville");
    return *logger;
}
} // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(g_logMutex);
    g_console = enabled;
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_logMutex);
    for (LogCapture* capture : g_captures) capture->m_lines.push_back({level, std::string(text)});
    if (!g_console) return;
    switch (level) {
    // The text goes in as an argument, not as the format string, so braces inside a message are
    // printed as they are.
    case LogLevel::Info: Console().info("{}", text); break;
    case LogLevel::Warning: Console().warn("{}", text); break;
    case LogLevel::Error: Console().error("{}", text); break;
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_logMutex);
    // The list holds the bare address, which is why a capture can't be copied and must unlist
    // itself before it dies.
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_logMutex);
    std::erase(g_captures, this);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(g_logMutex);
    return m_lines;
}

void LogCapture::Clear() {
    std::lock_guard lock(g_logMutex);
    m_lines.clear();
}

// Takes no lock here: Count locks the mutex itself, and a std::mutex must not be locked twice by
// one thread.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsSubstring(std::string_view part) const {
    std::lock_guard lock(g_logMutex);
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(g_logMutex);
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

} // namespace engine
