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
    ASSERT_EQ(outer.lines().size(), 2u);
    EXPECT_EQ(outer.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(outer.ContainsSubstring("broken"));
    EXPECT_FALSE(outer.Contains("broken"));
    Log::SetConsoleEnabled(true);
}
