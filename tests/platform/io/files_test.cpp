#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/clock.h"
#include "platform/io/files.h"
#include "platform/log/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        char pattern[] = "/tmp/stomp_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        Log::SetConsoleEnabled(true);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string Slurp(const std::string& path) {
        std::string text;
        EXPECT_EQ(ReadWholeFile(path, text), ReadFileStatus::Ok) << path;
        return text;
    }
    int EntryCount() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), {})); }

    std::string dir;
};

} // namespace

TEST_F(FilesTest, ReadReportsMissingTooLargeAndNonFiles) {
    LogCapture cap;
    std::string text = "untouched";
    EXPECT_EQ(ReadWholeFile(Path("none"), text), ReadFileStatus::Missing);
    EXPECT_TRUE(cap.lines().empty()); // a missing file is a normal first run
    EXPECT_FALSE(FileExists(Path("none")));

    std::ofstream(Path("f")) << "hello";
    EXPECT_TRUE(FileExists(Path("f")));
    std::string error;
    EXPECT_EQ(ReadWholeFile(Path("f"), text, 4, &error), ReadFileStatus::TooLarge);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(ReadWholeFile(Path("f"), text, 5), ReadFileStatus::Ok);
    EXPECT_EQ(text, "hello");

    fs::create_directory(Path("sub"));
    EXPECT_EQ(ReadWholeFile(Path("sub"), text), ReadFileStatus::Failed);
    EXPECT_EQ(text, "hello");
}

TEST_F(FilesTest, SaveKeepsThePreviousFileAsBackup) {
    const std::string path = Path("state.json");
    ASSERT_TRUE(SaveFileAtomic(path, "one"));
    EXPECT_EQ(Slurp(path), "one");
    EXPECT_FALSE(FileExists(BackupPathFor(path))); // nothing earlier to keep
    ASSERT_TRUE(SaveFileAtomic(path, "two"));
    ASSERT_TRUE(SaveFileAtomic(path, "three"));
    EXPECT_EQ(Slurp(path), "three");
    EXPECT_EQ(Slurp(BackupPathFor(path)), "two");
    EXPECT_EQ(EntryCount(), 2); // no temporary files left behind

    ASSERT_TRUE(WriteFileAtomic(path, "four")); // no backup step
    EXPECT_EQ(Slurp(BackupPathFor(path)), "two");
    EXPECT_EQ(Slurp(path), "four");
}

TEST_F(FilesTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string path = Path("state.json");
    ASSERT_TRUE(SaveFileAtomic(path, "good"));
    LogCapture cap;
    fs::create_directory(path + ".tmp"); // the temporary file cannot be created
    EXPECT_FALSE(SaveFileAtomic(path, "new"));
    EXPECT_EQ(Slurp(path), "good");
    EXPECT_TRUE(cap.ContainsSubstring("Save failed: " + path));
    fs::remove(path + ".tmp");

    EXPECT_FALSE(WriteFileAtomic(Path("no/such/folder/state.json"), "x"));
    fs::create_directory(Path("adir"));
    fs::create_directory(Path("adir/inside"));
    EXPECT_FALSE(WriteFileAtomic(Path("adir"), "x")); // rename over a non-empty folder
    EXPECT_TRUE(fs::is_directory(Path("adir")));
    EXPECT_FALSE(FileExists(Path("adir.tmp")));
}

TEST_F(FilesTest, MoveAsideKeepsTheBadFileUnderAFreshName) {
    FakeClockScope fake(*DateTime::FromUtcParts(2026, 12, 22, 9, 30, 5));
    const std::string path = Path("state.json");
    std::ofstream(path) << "bad one";
    const std::string first = MoveAside(path);
    EXPECT_EQ(first, path + ".corrupt-20261222T093005Z");
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(Slurp(first), "bad one");

    std::ofstream(path) << "bad two";
    const std::string second = LinkAside(path);
    EXPECT_EQ(second, path + ".corrupt-20261222T093005Z-2");
    EXPECT_EQ(Slurp(second), "bad two");
    EXPECT_EQ(Slurp(path), "bad two"); // left in place for an atomic replace
    EXPECT_EQ(Slurp(first), "bad one");

    LogCapture cap;
    EXPECT_EQ(MoveAside(Path("missing")), "");
    EXPECT_TRUE(cap.ContainsSubstring("Move aside failed"));
}

TEST_F(FilesTest, RemoveFileIsQuietWhenNothingIsThere) {
    LogCapture cap;
    EXPECT_TRUE(RemoveFile(Path("never")));
    std::ofstream(Path("f")) << "x";
    EXPECT_TRUE(RemoveFile(Path("f")));
    EXPECT_FALSE(FileExists(Path("f")));
    EXPECT_TRUE(cap.lines().empty());
}
