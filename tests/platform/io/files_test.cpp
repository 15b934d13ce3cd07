/*
 * Checks whole-file reading, atomic saving, appending, setting bad files aside and removal against
 * real files in a temporary folder. A save is judged by what lies on disk afterwards: the live
 * file, its backup and the number of entries, so a leftover temporary file shows up too. Failures
 * are provoked from outside, by a folder or link under the temporary name, a FIFO or a file-size
 * limit, and the old texts must survive them. The console log switch and the folder flush hook
 * outlive a single call, so the tests set them back when done.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/io/clock.h"
#include "platform/io/files.h"
#include "platform/log/log.h"

#include "file_faults.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The failures provoked below would fill the console with errors; LogCapture still
        // receives the lines the tests look for.
        Log::SetConsoleEnabled(false);
        // mkdtemp replaces the X's in place, so this must be a writable array, and dir can be
        // taken from it only after the call.
        char pattern[] = "/tmp/stomp_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir, ec);
        Log::SetConsoleEnabled(true);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string Slurp(const std::string& path) {
        std::string text;
        EXPECT_EQ(ReadWholeFile(path, text), ReadFileStatus::Ok) << path;
        return text;
    }
    // Counts whatever lies in the folder, temporary files included.
    int EntryCount() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), {})); }

    std::string dir;
};

} // namespace

TEST_F(FilesTest, ReadReportsMissingTooLargeAndNonFiles) {
    LogCapture cap;
    // A marker text: a read that fails must leave the caller's string as it was.
    std::string text = "untouched";
    EXPECT_EQ(ReadWholeFile(Path("none"), text), ReadFileStatus::Missing);
    EXPECT_TRUE(cap.lines().empty()); // a missing file is a normal first run
    EXPECT_FALSE(FileExists(Path("none")));

    std::ofstream(Path("f")) << "hello";
    EXPECT_TRUE(FileExists(Path("f")));
    std::string error;
    // The file holds 5 bytes, so a limit of 4 refuses it while the limit of 5 below accepts it:
    // the limit itself is still allowed.
    EXPECT_EQ(ReadWholeFile(Path("f"), text, 4, &error), ReadFileStatus::TooLarge);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(ReadWholeFile(Path("f"), text, 5), ReadFileStatus::Ok);
    EXPECT_EQ(text, "hello");

    fs::create_directory(Path("sub"));
    // A folder exists but can't be read as a file, so it must not pass for Missing, which callers
    // may take as a first run.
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
    // One generation is kept: the third save replaced the backup "one" with "two".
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

    // Missing parent folders make the write fail; they are not created on the way.
    EXPECT_FALSE(WriteFileAtomic(Path("no/such/folder/state.json"), "x"));
    fs::create_directory(Path("adir"));
    fs::create_directory(Path("adir/inside"));
    EXPECT_FALSE(WriteFileAtomic(Path("adir"), "x")); // rename over a non-empty folder
    EXPECT_TRUE(fs::is_directory(Path("adir")));
    // The temporary file was written before the rename failed, so the failure path has to remove
    // it.
    EXPECT_FALSE(FileExists(Path("adir.tmp")));
}

TEST_F(FilesTest, MoveAsideKeepsTheBadFileUnderAFreshName) {
    // The aside name holds the UTC time to the second. A frozen clock makes it predictable and
    // also makes the second aside below collide with the first, which is what brings out the "-2".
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
    // An empty name is the failure result, so callers can tell that nothing was set aside.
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

TEST_F(FilesTest, PlantedLinksAreNeverWrittenThrough) {
    const std::string path = Path("state.json");
    const std::string victim = Path("victim");
    std::ofstream(victim) << "precious";
    ASSERT_TRUE(SaveFileAtomic(path, "one"));
    // These are the temporary names of the live file and of its backup. A link waiting there would
    // send the new text into victim if it were opened as it stands.
    for (const std::string& planted : {path + ".tmp", path + ".bak.tmp"}) {
        SCOPED_TRACE(planted);
        fs::create_symlink(victim, planted);
        ASSERT_TRUE(SaveFileAtomic(path, "two"));
        ASSERT_TRUE(WriteFileAtomic(path, "three"));
        EXPECT_EQ(Slurp(victim), "precious");
        // symlink_status looks at the entry itself; plain status would follow a link renamed into
        // place and report the regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(BackupPathFor(path))));
        EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
    }

    // Appends refuse a link and anything but a regular file.
    const std::string log = Path("events.jsonl");
    fs::create_symlink(victim, log);
    std::string error;
    EXPECT_FALSE(AppendToFile(log, "line\n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(victim), "precious");
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so the
    // append has to refuse it without waiting.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(AppendToFile(Path("pipe"), "line\n"));
    EXPECT_TRUE(AppendToFile(Path("plain"), "a\n"));
    EXPECT_TRUE(AppendToFile(Path("plain"), "b\n"));
    EXPECT_EQ(Slurp(Path("plain")), "a\nb\n");
}

TEST_F(FilesTest, ReadingAFifoNeverWaitsForAWriter) {
    const std::string fifo = Path("state.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ReadFileStatus status = ReadFileStatus::Ok;
    std::string error;
    EXPECT_TRUE(test_faults::ReturnsWithoutWaiting([&] {
        std::string text;
        // Runs on another thread, but the helper waits for that thread to finish before it
        // returns, so status and error can be read afterwards without a lock.
        status = ReadWholeFile(fifo, text, kDefaultMaxFileBytes, &error);
    }, fifo));
    EXPECT_EQ(status, ReadFileStatus::Failed);
    EXPECT_EQ(error, "not a regular file");
}

// A full disk fails the save; the file and its backup stay two different files with their old texts.
TEST_F(FilesTest, AFailedSaveNeverLeavesTheBackupAsTheLiveFile) {
    // Compares the files behind the names, not their texts, so two hard links to one file count as
    // the same.
    auto sameFile = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        return fs::equivalent(a, b, ec);
    };
    const std::string path = Path("state.json");
    const std::string backup = BackupPathFor(path);
    ASSERT_TRUE(SaveFileAtomic(path, "one"));
    ASSERT_TRUE(SaveFileAtomic(path, "two"));
    // The second round starts from what the first failure left behind; a backup lost or replaced
    // by a failed save would show here at the latest.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool saved = true;
        {
            // The limit holds for the whole process, so the scope ends before the checks, whose
            // output may itself go to a file.
            test_faults::FullDiskScope full;
            saved = SaveFileAtomic(path, "three, longer than the disk has room for");
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(Slurp(path), "two");
        EXPECT_EQ(Slurp(backup), "one");
        EXPECT_FALSE(sameFile(path, backup));
        EXPECT_EQ(EntryCount(), 2); // no temporary file left
    }

    // A backup left as the live file by an older build is separated by the next save, failed or not.
    fs::remove(backup);
    // Now the live file, the backup and the backup's temporary name are three names for one file,
    // so writing through one would change them all.
    fs::create_hard_link(path, backup);
    fs::create_hard_link(path, backup + ".tmp");
    {
        // 1024 bytes leave room for the short backup but not for the 2048 of the new text: the
        // backup is separated although the save fails.
        test_faults::FullDiskScope full(1024);
        EXPECT_FALSE(SaveFileAtomic(path, std::string(2048, 'x')));
    }
    EXPECT_FALSE(sameFile(path, backup));
    EXPECT_EQ(Slurp(backup), "two");
    EXPECT_FALSE(FileExists(backup + ".tmp"));
    ASSERT_TRUE(SaveFileAtomic(path, "four"));
    EXPECT_EQ(Slurp(backup), "two");
    EXPECT_EQ(EntryCount(), 2);
}

TEST_F(FilesTest, SetAsideFilesAreCappedInNumberAndSize) {
    const std::string path = Path("state.json");
    std::vector<std::string> asides;
    for (int i = 0; i < 7; ++i) {
        // Moves the clock on by one second per round, so the names differ by time and their order
        // of age is clear.
        FakeClockScope fake(*DateTime::FromUtcParts(2026, 12, 22, 9, 30, i));
        std::ofstream(path) << "bad " << i;
        asides.push_back(MoveAside(path));
        ASSERT_FALSE(asides.back().empty());
    }
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir)) kept += entry.path().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(kept, static_cast<int>(kAsideFilesKept));
    // Seven were set aside and five are kept, so numbers 0 and 1 are gone and 2 is the oldest
    // left.
    EXPECT_FALSE(FileExists(asides[0]));
    EXPECT_FALSE(FileExists(asides[1]));
    EXPECT_EQ(Slurp(asides[6]), "bad 6");
    EXPECT_EQ(Slurp(asides[2]), "bad 2");

    // A huge bad file is kept as its head; LinkAside leaves the original whole.
    std::ofstream(path) << std::string(kAsideMaxBytes + 100, 'z');
    FakeClockScope fake(*DateTime::FromUtcParts(2026, 12, 23));
    const std::string big = LinkAside(path);
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(fs::file_size(big), kAsideMaxBytes);
    EXPECT_EQ(fs::file_size(path), kAsideMaxBytes + 100);
    EXPECT_FALSE(FileExists(asides[2])); // the oldest of the five went
}

// The browser build copies the data folder to its persistent storage from this hook: it must come
// after each save is complete in place (the copy would keep the old text otherwise); around a save
// that failed it may come (a backup was tidied) but only ever sees the old text.
TEST_F(FilesTest, TheFolderFlushHookSeesEverySavedTextInPlace) {
    const std::string path = Path("state.json");
    std::vector<std::string> seen;   // the live file's text at each call
    SetFolderFlushHook([&](const std::string& folder) {
        // The hook is given the containing folder, not the path of the saved file.
        EXPECT_EQ(folder, dir);
        std::string text;
        seen.push_back(ReadWholeFile(path, text) == ReadFileStatus::Ok ? text : "(missing)");
    });
    struct Save {
        const char* what;
        // A plain function pointer, so both save functions go through the same loop.
        bool (*save)(const std::string&, std::string_view);
        const char* text;
    };
    const Save saves[] = {{"first save", SaveFileAtomic, "one"},
                          {"save over it, keeping a backup", SaveFileAtomic, "two"},
                          {"plain atomic write", WriteFileAtomic, "three"}};
    for (const Save& s : saves) {
        seen.clear();
        ASSERT_TRUE(s.save(path, s.text)) << s.what;
        ASSERT_FALSE(seen.empty()) << s.what << ": no call";
        // The last call is the one that counts: an earlier one may come from the backup step,
        // while the old text is still in place.
        EXPECT_EQ(seen.back(), s.text) << s.what << ": called before the new text was in place";
    }
    {
        LogCapture cap;
        seen.clear();
        {
            test_faults::FullDiskScope full;
            EXPECT_FALSE(SaveFileAtomic(path, "a text longer than the disk allows"));
        }
        // A second kind of failure: here the temporary file can't even be created, while above it
        // ran out of room.
        fs::create_directory(path + ".tmp");
        EXPECT_FALSE(WriteFileAtomic(path, "blocked"));
        fs::remove(path + ".tmp");
        for (const std::string& text : seen) EXPECT_EQ(text, "three") << "a failed save's text was seen as stored";
    }
    // The hook refers to locals of this test, so it must be gone before they are.
    SetFolderFlushHook({});
    EXPECT_TRUE(SaveFileAtomic(path, "four"));
    EXPECT_TRUE(seen.empty());
}
