/*
 * Checks where the ad application key and the local ad mode come from and what happens when a
 * source is bad. A key is taken from the command-line override, then the environment, then the
 * settings file, and a malformed one is logged and passed over for the next source. Two tests run
 * the ad manager's real start-up to see what reaches the SDK and the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services/services_settings.h"
#include "services_fixture.h"

namespace {
// Must equal the key in the settings of the regular assets folder. The three keys differ, so the
// result tells which source supplied it.
const std::string kShippedKey = "b7e1c9f3d5a2e8c6b4f1a7d3e9c5b2f8a6d4e1c7b3f9a5d2";
const std::string kCommandLineKey = "0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kEnvironmentKey = "fedcba9876543210fedcba9876543210fedcba9876543210";

// A null value removes the variable, so one set outside the test run cannot decide a case. The
// destructor also removes it and does not bring back an earlier value.
struct ScopedEnvironment {
    explicit ScopedEnvironment(const char* value) {
        if (value)
            ::setenv(kAdAppKeyEnvironmentVariable, value, 1);
        else
            ::unsetenv(kAdAppKeyEnvironmentVariable);
    }
    ~ScopedEnvironment() { ::unsetenv(kAdAppKeyEnvironmentVariable); }
};
} // namespace

class ServicesSettingsTest : public ServicesFixture {};

TEST_F(ServicesSettingsTest, TheAppKeyComesFromCommandLineThenEnvironmentThenSettingsAndIsNeverLogged) {
    struct Case {
        const char* name;
        std::string commandLine;
        // Null means the variable is absent, which is not the same as set to an empty text.
        const char* environment;
        std::string expected;
        const char* warning; // "" for none
    };
    // The bad command-line key has the right length but four characters that include capitals, and
    // the next source is the environment, not the settings. The bad environment key has valid
    // characters but only 4 of the 48.
    const Case cases[] = {
        {"shipped default", "", nullptr, kShippedKey, ""},
        {"environment", "", kEnvironmentKey.c_str(), kEnvironmentKey, ""},
        {"command line first", kCommandLineKey, kEnvironmentKey.c_str(), kCommandLineKey, ""},
        {"bad command line", "B7E1" + kShippedKey.substr(4), kEnvironmentKey.c_str(), kEnvironmentKey,
         "Ad application key from the command line is not 48 lowercase hexadecimal characters; ignored"},
        {"bad environment", "", "0123", kShippedKey,
         "Ad application key in STOMPVILLE_AD_APP_KEY is not 48 lowercase hexadecimal characters; ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the variable is gone before the next case sets its
        // own.
        ScopedEnvironment environment(c.environment);
        SetAdAppKeyOverride(c.commandLine);
        engine::LogCapture log;
        EXPECT_EQ(ResolveAdAppKey(), c.expected);
        if (*c.warning) {
            EXPECT_TRUE(log.Contains(c.warning));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }

    // The whole start-up of the ad manager hands the key to the SDK and writes it nowhere.
    SetAdAppKeyOverride(kCommandLineKey);
    engine::LogCapture log;
    StartAds();
    EXPECT_EQ(sdk->appKey, kCommandLineKey);
    // Without this, an empty log would let the loop below pass with nothing examined.
    ASSERT_FALSE(log.lines().empty());
    for (const engine::LogLine& line : log.lines()) {
        EXPECT_EQ(line.text.find(kCommandLineKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kShippedKey), std::string::npos) << line.text;
    }
}

TEST_F(ServicesSettingsTest, WithoutAValidKeyTheSdkIsNotInitialised) {
    // Takes away the last source, the settings file; the fixture has already cleared the
    // command-line override.
    engine::Assets::SetDir("/nonexistent-assets");
    engine::LogCapture log;
    StartAds();
    // The folder is shared by the process, so it is restored as soon as start-up is over.
    engine::Assets::SetDir(STOMP_ASSETS_DIR);
    EXPECT_TRUE(log.Contains("No ad application key is set; adverts stay off in this run"));
    // The fake SDK starts at -1 and only Initialize changes it.
    EXPECT_EQ(sdk->adTypes, -1);
    EXPECT_FALSE(Ads().IsRewardedVideoLoaded());
}

TEST_F(ServicesSettingsTest, LocalAdModeComesFromTheCommandLineThenTheSetting) {
    EXPECT_EQ(ResolveLocalAdMode("skip"), engine::LocalAdMode::Skip);
    EXPECT_EQ(ResolveLocalAdMode(""), engine::LocalAdMode::Fill);
    engine::LogCapture log;
    // An unknown word falls back to Fill like an empty one, but is also logged; the capture starts
    // here so that the warning can only come from this call.
    EXPECT_EQ(ResolveLocalAdMode("sometimes"), engine::LocalAdMode::Fill);
    EXPECT_TRUE(log.Contains("Unknown ad mode \"sometimes\" (fill, nofill, fail or skip)"));
}
