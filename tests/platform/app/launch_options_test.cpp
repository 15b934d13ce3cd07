#include <gtest/gtest.h>

#include "platform/app/launch_options.h"
#include "platform/log/log.h"

using namespace engine;

TEST(LaunchOptions, ParsesBothFormsAndFallsBackOnBadValues) {
    LogCapture log;
    const char* argv[] = {"stompville", "--headless", "--frames", "120", "--seed=7", "--data-dir", "/tmp/d",
                          "--ads=skip", "--frames=-3", "--seed", "x", "--bogus", "--ad-appkey=SECRET", "SECRET2",
                          "--level", "3", "--mode=hard1", "--mode", "hard9", "--level=0", "--scene"};
    LaunchOptions o = ParseLaunchOptions(21, argv);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, -1); // the later bad value falls back to the default
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.ads, "skip");
    EXPECT_TRUE(o.scene.empty());
    EXPECT_EQ(o.level, 0); // 0 is no level: the usual start
    EXPECT_EQ(o.mode, "hard1");
    EXPECT_TRUE(log.Contains("Bad value 'hard9' for --mode; using the default"));
    EXPECT_TRUE(log.Contains("Bad value '0' for --level; using the default"));
    EXPECT_TRUE(log.Contains("Bad value '-3' for --frames; using the default"));
    EXPECT_TRUE(log.Contains("Bad value 'x' for --seed; using the default"));
    EXPECT_TRUE(log.Contains("Unknown argument '--bogus' ignored (see --help)"));
    EXPECT_TRUE(log.Contains("Argument --scene needs a value; ignored"));
    EXPECT_TRUE(log.Contains("Unknown argument '--ad-appkey' ignored (see --help)"));
    EXPECT_FALSE(log.ContainsSubstring("SECRET")); // a mistyped option's value never reaches the log
}
