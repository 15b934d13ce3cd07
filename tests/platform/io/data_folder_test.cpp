/*
 * Sets, breaks and resets the process-wide data folder in one temporary root: a folder given by
 * the caller is created and returned without its trailing slash, an unusable one gives an empty
 * path and a log line, and an empty setting brings the default back. The steps share that one
 * setting, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/io/data_folder.h"
#include "platform/log/log.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(DataFolder, OverrideIsCreatedAndDefaultComesBack) {
    char pattern[] = "/tmp/stomp_data_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    setenv("XDG_DATA_HOME", root.c_str(), 1); // where the default goes, if not looked up yet

    SetPersistentDataPath(root + "/a/b/");
    EXPECT_EQ(PersistentDataPath(), root + "/a/b");
    EXPECT_TRUE(fs::is_directory(root + "/a/b"));

    // A file where the folder should be: unusable, reported, empty path.
    fs::create_directories(root + "/x");
    std::FILE* f = std::fopen((root + "/x/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    SetPersistentDataPath(root + "/x/file");
    {
        Log::SetConsoleEnabled(false);
        LogCapture cap;
        EXPECT_EQ(PersistentDataPath(), "");
        EXPECT_TRUE(cap.ContainsSubstring("Data folder unusable"));
        Log::SetConsoleEnabled(true);
    }

    SetPersistentDataPath("");
    const std::string fallback = PersistentDataPath();
    EXPECT_FALSE(fallback.empty());
    EXPECT_NE(fallback.back(), '/');
    EXPECT_TRUE(fs::is_directory(fallback));
    EXPECT_NE(fallback.find("Stompville"), std::string::npos);

    unsetenv("XDG_DATA_HOME");
    // The error_code form of remove_all reports a failed cleanup through ec instead of throwing
    // out of the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}
