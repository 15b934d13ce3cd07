/*
 * Checks the two ways out for a log line: captures, which see it even while the console is off,
 * and the console, which writes to stderr.
 */
#include <gtest/gtest.h>

#include "platform/log/log.h"

using namespace engine;

TEST(Log, CaptureRecordsLevelsAndNests) {
    Log::SetConsoleEnabled(false);
    LogCapture outer;
    {
        LogCapture inner;
        Log::Warning("careful");
        EXPECT_TRUE(inner.Contains("careful"));
    }
    Log::Error("broken thing");
    // The outer capture holds both lines, including the one logged while the inner capture was
    // active.
    ASSERT_EQ(outer.lines().size(), 2u);
    EXPECT_EQ(outer.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(outer.ContainsSubstring("broken"));
    // Contains compares the whole line, ContainsSubstring a part of it.
    EXPECT_FALSE(outer.Contains("broken"));
    Log::SetConsoleEnabled(true);
}

// A program's results go to stdout; every log line, whatever its level, goes to stderr.
TEST(Log, ConsoleLinesGoToStderrNeverStdout) {
    // Other tests switch the console off, so this one does not rely on the current state.
    Log::SetConsoleEnabled(true);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Log::Info("an info line");
    Log::Error("an error line");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("an info line"), std::string::npos);
    EXPECT_NE(err.find("an error line"), std::string::npos);
}
