/*
 * Checks how a command line turns into launch options: which spellings are accepted, what error
 * text a mistake gives, and when an assets folder is refused. A small helper builds the argument
 * array and hands it to the parser, whose result carries the option values and an error string
 * that is empty on success. The look at the disk is a separate step that takes an options object
 * and returns its own error text, again empty when nothing is wrong. Messages are compared in
 * full, so rewording one in the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/launch_options.h"

using namespace engine;

namespace {
LaunchOptions Parse(std::vector<const char*> args) {
    // Slot 0 of an argument array holds the program name, so the options under test must start at
    // slot 1. The list is taken by value, which leaves the caller's copy without this extra entry.
    args.insert(args.begin(), "stompville");
    // No null pointer follows the last argument here, so the parser has to stop at the count.
    return ParseLaunchOptions(static_cast<int>(args.size()), args.data());
}
} // namespace

TEST(LaunchOptions, ParsesBothForms) {
    const LaunchOptions o = Parse({"--headless", "--frames", "120", "--seed=7", "--data-dir", "/tmp/d", "--ads=skip",
                                   "--level", "3", "--mode=hard1", "--max-seconds", "2.5", "--scene", "MenuMap",
                                   "--ad-app-key=K", "--remote-config", "rc.json", "--assets=/a", "--level-seconds=20"});
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.ads, "skip");
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.mode, "hard1");
    EXPECT_DOUBLE_EQ(o.maxSeconds, 2.5);
    EXPECT_EQ(o.scene, "MenuMap");
    EXPECT_EQ(o.adAppKey, "K");
    EXPECT_EQ(o.remoteConfig, "rc.json");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_DOUBLE_EQ(o.levelSeconds, 20.0);
    EXPECT_TRUE(o.renderScale.automatic);   // the default
    const LaunchOptions fixed = Parse({"--render-scale", "0.75"});
    EXPECT_FALSE(fixed.renderScale.automatic);
    EXPECT_FLOAT_EQ(fixed.renderScale.scale, 0.75f);
    // When an option is repeated the later value wins: 0.5 alone would turn automatic off, and the
    // auto after it turns it back on.
    EXPECT_TRUE(Parse({"--render-scale=0.5", "--render-scale=auto"}).renderScale.automatic);
    EXPECT_TRUE(Parse({"--help"}).showHelp);
    EXPECT_TRUE(Parse({"-h"}).error.empty());

    // The autopilot's options, in either order with --autoplay.
    const LaunchOptions a = Parse({"--revive=decline", "--headless", "--autoplay", "--level-end", "restart"});
    EXPECT_EQ(a.error, "");
    EXPECT_TRUE(a.autoplay);
    EXPECT_EQ(a.revive, "decline");
    EXPECT_EQ(a.levelEnd, "restart");
    // These defaults don't count as giving the options: "--revive take" without --autoplay is an
    // error in the table below, although it asks for the default.
    const LaunchOptions d = Parse({"--autoplay"});
    EXPECT_EQ(d.revive, "take");
    EXPECT_EQ(d.levelEnd, "map");

    // The runs of many levels; their own options may come before them.
    const LaunchOptions c = Parse({"--attempts=5", "--headless", "--autoplay", "--campaign", "--seed", "3"});
    // --attempts stands before the --campaign it depends on, so what an option needs can be judged
    // only once the whole line has been read.
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(c.campaign);
    EXPECT_EQ(c.attempts, 5);
    const LaunchOptions s = Parse({"--soak-levels", "2", "--autoplay", "--soak", "--soak-seeds=4"});
    EXPECT_EQ(s.error, "");
    EXPECT_TRUE(s.soak);
    EXPECT_EQ(s.soakLevels, 2);
    EXPECT_EQ(s.soakSeeds, 4);
}

// Every mistake is an error naming the option; nothing falls back to a default or the real data folder.
TEST(LaunchOptions, MistakesAreOneLineErrorsNamingTheOption) {
    struct Case { std::vector<const char*> args; std::string error; };
    // Ranges include both ends, so several cases sit just outside: 1001 for a limit of 1000,
    // 100000001 for 100000000. A window is limited by its area: 16384 x 16384 is 268435456 pixels,
    // over the 33177600 allowed. In the last case the quoted value has its line break turned into
    // '?' and is cut to 40 characters before the "...".
    const Case cases[] = {
        {{"--levle", "3"}, "unknown option --levle"},
        {{"--ad-appkey=SECRET"}, "unknown option --ad-appkey"}, // the value (maybe a secret) is not repeated
        {{"SECRET2"}, "unexpected argument without an option"},
        {{"--mode", "junk"}, "bad value 'junk' for --mode (normal, hard1, hard2 or free)"},
        {{"--level=0"}, "bad value '0' for --level (a whole number, 1 to 1000)"},
        {{"--frames=-3"}, "bad value '-3' for --frames (a whole number, 0 to 100000000)"},
        {{"--seed", "x"}, "bad value 'x' for --seed (a whole number, 0 or more)"},
        {{"--max-seconds", "inf"}, "bad value 'inf' for --max-seconds (seconds, more than 0, at most 1000000)"},
        {{"--level-seconds", "0.5"}, "bad value '0.5' for --level-seconds (seconds, 1 to 1000000)"},
        {{"--ads", "maybe"}, "bad value 'maybe' for --ads (fill, nofill, fail or skip)"},
        {{"--data-dir="}, "option --data-dir needs a value"},
        {{"--data-dir"}, "option --data-dir needs a value"},
        {{"--data-dir", "--headless"}, "option --data-dir needs a value"},
        {{"--scene"}, "option --scene needs a value"},
        {{"--headless=yes"}, "option --headless takes no value"},
        {{"--autoplay=1"}, "option --autoplay takes no value"},
        {{"--autoplay", "--revive", "maybe"}, "bad value 'maybe' for --revive (take or decline)"},
        {{"--autoplay", "--level-end=shop"}, "bad value 'shop' for --level-end (next, map or restart)"},
        {{"--revive", "take"}, "option --revive needs --autoplay"},
        {{"--headless", "--level-end", "next"}, "option --level-end needs --autoplay"},
        {{"--headless", "--campaign"}, "option --campaign needs --autoplay"},
        {{"--soak"}, "option --soak needs --autoplay"},
        {{"--autoplay", "--campaign", "--soak"}, "options --campaign and --soak exclude each other"},
        {{"--autoplay", "--campaign", "--level", "2"}, "option --level does not go with --campaign"},
        {{"--autoplay", "--attempts", "2"}, "option --attempts needs --campaign"},
        {{"--autoplay", "--campaign", "--soak-seeds", "2"}, "option --soak-seeds needs --soak"},
        {{"--autoplay", "--campaign", "--attempts=0"}, "bad value '0' for --attempts (a whole number, 1 to 1000)"},
        {{"--autoplay", "--soak", "--soak-levels", "x"}, "bad value 'x' for --soak-levels (a whole number, 1 to 1000)"},
        // Counts too large to plan, keep or convert are refused up front, naming the option.
        {{"--autoplay", "--soak", "--soak-seeds", "2147483647"},
         "bad value '2147483647' for --soak-seeds (a whole number, 1 to 100000)"},
        {{"--bench-frames", "9223372036854775807"},
         "bad value '9223372036854775807' for --bench-frames (a whole number, 1 to 1000000)"},
        {{"--frames", "100000001"}, "bad value '100000001' for --frames (a whole number, 0 to 100000000)"},
        {{"--max-seconds", "1e300"}, "bad value '1e300' for --max-seconds (seconds, more than 0, at most 1000000)"},
        {{"--level-seconds", "1e300"}, "bad value '1e300' for --level-seconds (seconds, 1 to 1000000)"},
        {{"--window", "16384x16384"}, "bad value '16384x16384' for --window (WIDTHxHEIGHT in pixels, at most 33177600 pixels in all)"},
        {{"--level", "1001"}, "bad value '1001' for --level (a whole number, 1 to 1000)"},
        {{"--render-scale", "0.4"}, "bad value '0.4' for --render-scale (auto or a number from 0.5 to 1)"},
        {{"--render-scale=1.5"}, "bad value '1.5' for --render-scale (auto or a number from 0.5 to 1)"},
        {{"--render-scale", "nan"}, "bad value 'nan' for --render-scale (auto or a number from 0.5 to 1)"},
        {{"--render-scale", "0.75x"}, "bad value '0.75x' for --render-scale (auto or a number from 0.5 to 1)"},
        {{"--mode", "a\nvery long value that goes on and on and on and on"},
         "bad value 'a?very long value that goes on and on an...' for --mode (normal, hard1, hard2 or free)"},
    };
    for (const Case& c : cases) {
        // Reads the first argument, so a case needs at least one. Many cases start with
        // --autoplay; the expected text tells those apart in a failure.
        SCOPED_TRACE(c.args[0]);
        const LaunchOptions o = Parse(c.args);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.error.find('\n'), std::string::npos);
        // Matters most for "--data-dir --headless": taking the next option as the value would
        // leave "--headless" here as the folder.
        EXPECT_TRUE(o.dataDir.empty());
    }
    // The first mistake is the one reported.
    EXPECT_EQ(Parse({"--frames", "x", "--bogus"}).error, "bad value 'x' for --frames (a whole number, 0 to 100000000)");
}

TEST(LaunchOptions, AssetsMustNameAFolderWithSomethingInIt) {
    char pattern[] = "/tmp/stomp_launch_XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and the
    // path is built from it afterwards. ASSERT ends the test here if no folder was made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    LaunchOptions o;
    // With no assets folder given there is nothing to check, so default options pass.
    EXPECT_EQ(CheckLaunchOptionPaths(o), "");
    o.assetsDir = (dir / "missing").string();
    EXPECT_EQ(CheckLaunchOptionPaths(o), "option --assets: no folder '" + o.assetsDir + "'");
    o.assetsDir = dir.string();
    EXPECT_EQ(CheckLaunchOptionPaths(o), "option --assets: folder '" + o.assetsDir + "' is empty");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the next check looks at the folder. One file is enough to pass.
    std::ofstream(dir / "settings.json") << "{}";
    EXPECT_EQ(CheckLaunchOptionPaths(o), "");
    // The checks above use EXPECT, which carries on after a failure, so the temporary folder is
    // still removed.
    std::filesystem::remove_all(dir);
}
