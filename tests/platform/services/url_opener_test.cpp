/*
 * Checks which addresses may be opened and what opening one does. IsAllowedUrlScheme is tried
 * directly first, then LocalUrlOpener is run in two modes: by default it logs and records the
 * address, and with launchSystemOpener it also starts the xdg-open program found on PATH. Rejected
 * addresses must leave no record in the first mode.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "platform/log/log.h"
#include "platform/services/services_test_util.h"
#include "platform/services/url_opener.h"

using namespace engine;
using services_test::TempFolder;

TEST(UrlOpener, OnlyMarketAndHttpsAreAllowed) {
    EXPECT_TRUE(IsAllowedUrlScheme("market://details?id=com.example.game"));
    EXPECT_TRUE(IsAllowedUrlScheme("https://example.com/page"));
    for (const char* address : {"http://example.com", "HTTPS://example.com", "file:///etc/passwd", "javascript:x",
                                "-help", "", "markets://x"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(IsAllowedUrlScheme(address));
    }
}

TEST(UrlOpener, HeadlessItLogsAndRecordsOnly) {
    Log::SetConsoleEnabled(false);
    LogCapture capture;
    LocalUrlOpener opener;
    EXPECT_TRUE(opener.OpenUrl("market://details?id=com.example.game"));
    EXPECT_TRUE(capture.Contains("Open URL: market://details?id=com.example.game"));
    ASSERT_EQ(opener.OpenedUrls().size(), 1u);
    EXPECT_EQ(opener.OpenedUrls()[0], "market://details?id=com.example.game");

    // A line break would forge a log line of its own.
    EXPECT_FALSE(opener.OpenUrl("https://example.com\nBanner: on"));
    // A space is refused as well, and so is an empty address; the record stays at the single
    // accepted entry.
    EXPECT_FALSE(opener.OpenUrl("https://example.com/a b"));
    EXPECT_FALSE(opener.OpenUrl(""));
    EXPECT_EQ(opener.OpenedUrls().size(), 1u);
    EXPECT_FALSE(capture.ContainsSubstring("Banner: on"));
    Log::SetConsoleEnabled(true);
}

// A stand-in xdg-open on PATH records the arguments it was given: the address arrives as one
// argument, untouched by any shell.
TEST(UrlOpener, TheSystemOpenerGetsTheAddressAsOneArgument) {
    Log::SetConsoleEnabled(false);
    TempFolder folder;
    const auto record = folder.path() / "args.txt";
    const auto script = folder.path() / "xdg-open";
    // printf repeats its format for the count and then each argument, so one argument "u" gives
    // "1|u|". The output goes to a ".part" file and is renamed when complete, so the polling below
    // cannot see a half-written record.
    services_test::WriteText(script, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + record.string() + ".part\"\n"
                                     "mv \"" + record.string() + ".part\" \"" + record.string() + "\"\n");
    ::chmod(script.c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // PATH.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (folder.path().string() + ":" + savedPath).c_str(), 1);

    LocalUrlOpener opener(LocalUrlOpenerSettings{.launchSystemOpener = true});
    EXPECT_FALSE(opener.OpenUrl("file:///etc/passwd"));
    // The address holds quotes, backticks and a command substitution; ${IFS} stands in for the
    // space that OpenUrl would refuse. A shell expanding it would create a file named "pwned" in
    // the working directory.
    const std::string address = "https://example.com/?q=$(touch${IFS}pwned);x=`id`&y='\"";
    EXPECT_TRUE(opener.OpenUrl(address));
    // The script runs in another process, so its result is polled for. PATH is put back before the
    // assertions, since a failing ASSERT leaves the function at once.
    const bool ran = services_test::WaitUntil([&] { return std::filesystem::exists(record); });
    ::setenv("PATH", savedPath.c_str(), 1);

    ASSERT_TRUE(ran);
    EXPECT_EQ(services_test::ReadText(record), "1|" + address + "|");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    Log::SetConsoleEnabled(true);
}
