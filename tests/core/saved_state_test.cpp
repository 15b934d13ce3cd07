/*
 * Checks the text form of the saved game state and the files that hold it. The first half works on
 * strings: one known record and its exact text are compared in both directions, then the text is
 * altered in chosen spots to see which changes are ignored, repaired or refused. The second half
 * gives each test a temporary folder, where saves, loads, backups and set-aside files run against
 * a real disk. Two of those tests fork children that are killed during a save, at a random moment
 * or at a counted step, and the parent then loads what is left.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/saved_state.h"
#include "platform/io/clock.h"
#include "platform/io/files.h"
#include "platform/log/log.h"

using engine::LogCapture;
namespace fs = std::filesystem;

namespace {

// Matches kKnownText field for field, so a change here needs the same change there. The second
// level and askedRateUs stay at their defaults, which puts default values in the text beside
// chosen ones.
SavedState KnownState() {
    SavedState s;
    s.coinCount = 1500;
    s.rageCount = 2;
    s.firebreathCount = 3;
    s.meteorCount = 4;
    s.laserbotCount = 5;
    s.timesLaunched = 7;
    s.soundMuted = true;
    PersistentLevelData first;
    first.unlocked = true;
    first.freeplay = true;
    first.starsEarned = {true, false, true, false, false};
    first.starsEarnedHM2 = {false, false, false, false, true};
    first.enemyStarEarned = true;
    s.levelData = {first, PersistentLevelData{}};
    s.gorlaxStats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.dailyReward = {"2026-12-22T10:00:00.0000000+01:00", 3, 2};
    s.persistentMonsterData = {{true, true}, {true, false}};
    s.selectedMonster = 1;
    s.askedRateUsCount = 1;
    s.controls = 1;
    s.reviveCount = 2;
    // The packed form is the count of 100 ns ticks since year 1 with the kind in the top two bits.
    // For this moment it is 639335268000000000 ticks plus 2^62 for UTC, which makes
    // 5251021286427387904, the number in kKnownText.
    s.dateInstalled = engine::ToBinary(*engine::DateTime::FromUtcParts(2026, 12, 22, 9));
    s.rflag = {true, false, false, false};
    return s;
}

// Compared byte for byte, so key order and the lack of spaces count too. The adjacent raw literals
// join into one string.
constexpr const char* kKnownText =
    R"({"coinCount":1500,"rageCount":2,"firebreathCount":3,"meteorCount":4,"laserbotCount":5,)"
    R"("timesLaunched":7,"soundMuted":true,"levelData":[)"
    R"({"unlocked":true,"freeplay":true,"starsEarned":[true,false,true,false,false],)"
    R"("starsEarnedHM1":[false,false,false,false,false],"starsEarnedHM2":[false,false,false,false,true],)"
    R"("enemyStarEarned":true,"enemyStarEarnedHM1":false,"enemyStarEarnedHM2":false},)"
    R"({"unlocked":false,"freeplay":false,"starsEarned":[false,false,false,false,false],)"
    R"("starsEarnedHM1":[false,false,false,false,false],"starsEarnedHM2":[false,false,false,false,false],)"
    R"("enemyStarEarned":false,"enemyStarEarnedHM1":false,"enemyStarEarnedHM2":false}],)"
    R"("gorlaxStats":{"magnetLevel":1,"speedLevel":2,"firebreathLevel":3,"rageLevel":4,"hpLevel":5,)"
    R"("timerLevel":6,"hpRefillLevel":7,"meteorShowerLevel":8,"damageLevel":9,"turnSpeedLevel":10},)"
    R"("dailyReward":{"lastRewardClaimedTime":"2026-12-22T10:00:00.0000000+01:00","rewardsInRow":3,"daysRewarded":2},)"
    R"("persistentMonsterData":[{"unlocked":true,"bought":true},{"unlocked":true,"bought":false}],)"
    R"("selectedMonster":1,"askedRateUs":false,"askedRateUsCount":1,"controls":1,"reviveCount":2,)"
    R"("dateInstalled":5251021286427387904,"rflag":[true,false,false,false]})";

} // namespace

// Pins key names, order and number format, which a round trip alone would not: a key renamed in
// both the writer and the reader would still round-trip.
TEST(SavedState, WritesTheExactFileText) {
    EXPECT_EQ(WriteSavedState(KnownState()), kKnownText);
    // A default record is not all zeros: the meteor and laserbot counts start at 3 and the
    // selected monster at 1. The lists are empty, while rflag has a fixed length and writes four
    // entries.
    EXPECT_EQ(WriteSavedState(SavedState{}),
              R"({"coinCount":0,"rageCount":0,"firebreathCount":0,"meteorCount":3,"laserbotCount":3,)"
              R"("timesLaunched":0,"soundMuted":false,"levelData":[],"gorlaxStats":{"magnetLevel":0,)"
              R"("speedLevel":0,"firebreathLevel":0,"rageLevel":0,"hpLevel":0,"timerLevel":0,"hpRefillLevel":0,)"
              R"("meteorShowerLevel":0,"damageLevel":0,"turnSpeedLevel":0},"dailyReward":)"
              R"({"lastRewardClaimedTime":"","rewardsInRow":0,"daysRewarded":0},"persistentMonsterData":[],)"
              R"("selectedMonster":1,"askedRateUs":false,"askedRateUsCount":0,"controls":0,"reviveCount":0,)"
              R"("dateInstalled":0,"rflag":[false,false,false,false]})");
}

TEST(SavedState, RoundTrips) {
    SavedState read;
    std::string error;
    ASSERT_TRUE(ReadSavedState(kKnownText, read, &error)) << error;
    EXPECT_EQ(read, KnownState());
    EXPECT_EQ(WriteSavedState(read), kKnownText);
    EXPECT_EQ(DateInstalledMoment(read), *engine::DateTime::FromUtcParts(2026, 12, 22, 9));
}

// Replaces the first `from` in `text` by `to`.
void Replace(std::string& text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    // A failed match reports the text sought and leaves the string alone. Without this a misspelt
    // pattern would go unnoticed and the caller would test the unaltered text.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

// kKnownText with the first `from` replaced by `to`.
std::string Patched(std::string_view from, std::string_view to) {
    std::string text = kKnownText;
    Replace(text, from, to);
    return text;
}

TEST(SavedState, UnknownKeysAreIgnored) {
    SavedState state;
    ASSERT_TRUE(ReadSavedState(Patched(R"("rageCount":2,)", R"("rageCount":2,"fromANewerBuild":{"deep":[1,[2]]},)"), state));
    EXPECT_EQ(state, KnownState());
    ASSERT_TRUE(ReadSavedState(Patched(R"("hpLevel":5,)", R"("hpLevel":5,"x":1,)"), state));
    EXPECT_EQ(state, KnownState());
}

// The file is all or nothing: a key it lacks would restart that value at its default (0 rads, every
// level locked), so the whole text is refused and the caller falls back to the backup.
TEST(SavedState, AMissingKeyRejectsTheWholeText) {
    // Each cut takes one comma along with the key, so the rest stays valid JSON and is refused for
    // the missing key, not by the parser. The error gives the key's path, with list indexes from
    // 0.
    struct Case { std::string_view cut; const char* errorPart; };
    const Case cases[] = {
        {R"("coinCount":1500,)", "coinCount: missing"},
        {R"("soundMuted":true,)", "soundMuted: missing"},
        {R"("hpLevel":5,)", "gorlaxStats.hpLevel: missing"},
        {R"(,"daysRewarded":2)", "dailyReward.daysRewarded: missing"},
        {R"("unlocked":true,)", "levelData[0].unlocked: missing"},
        {R"(,"bought":false)", "persistentMonsterData[1].bought: missing"},
        {R"(,"rflag":[true,false,false,false])", "rflag: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        SavedState state = KnownState();
        // Set apart from the 1500 in the known text, so a reader that stored values before it met
        // the missing key would fail the comparison with the copy taken below.
        state.coinCount = 7;
        const SavedState before = state;
        std::string error;
        EXPECT_FALSE(ReadSavedState(Patched(c.cut, ""), state, &error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(state, before);
    }
}

TEST(SavedState, ALevelListOfAnotherLengthThanTheGamesIsRejected) {
    SavedState state;
    std::string error;
    // The last argument is the number of levels the game has. The text holds 2, so 2 passes and 0,
    // 1 and 3 fail; 0 is a real count here, not a way to turn the check off.
    EXPECT_TRUE(ReadSavedState(kKnownText, state, &error, 2)) << error;
    for (int levels : {0, 1, 3}) {
        EXPECT_FALSE(ReadSavedState(kKnownText, state, &error, levels));
        EXPECT_NE(error.find("levelData: 2 levels, the game has"), std::string::npos) << error;
    }
    // The patch closes the list at once and hands the two old entries to an unknown key, so the
    // text stays valid JSON with an empty levelData.
    EXPECT_FALSE(ReadSavedState(Patched(R"("levelData":[)", R"("levelData":[],"x":[)"), state, &error, 2)) << "empty list";
}

TEST(SavedState, ShortArraysAreRepaired) {
    SavedState state = KnownState();
    std::string text = Patched(R"("starsEarned":[true,false,true,false,false])", R"("starsEarned":[true,false])");
    Replace(text, R"("rflag":[true,false,false,false])", R"("rflag":[true])");
    Replace(text, R"("starsEarnedHM1":[false,false,false,false,false])", R"("starsEarnedHM1":[true,true,true,true,true,true,true])");
    ASSERT_TRUE(ReadSavedState(text, state));
    ASSERT_EQ(state.levelData.size(), 2u);
    // Extra entries are dropped; a short top-level array keeps the values it had past its end.
    // Level entries are rebuilt from the file, so their short arrays take the record's defaults.
    SavedState expected = KnownState();
    expected.levelData[0].starsEarned = {true, false, false, false, false};
    expected.levelData[0].starsEarnedHM1 = {true, true, true, true, true};
    EXPECT_EQ(state, expected);
    // With true past the end, keeping old values and taking defaults give different results: the
    // file's single true replaces the false in front and the other three stay, making four trues,
    // where defaults would leave three falses.
    state.rflag = {false, true, true, true};
    ASSERT_TRUE(ReadSavedState(text, state));
    EXPECT_EQ(state.rflag, (std::array<bool, 4>{true, true, true, true}));
}

TEST(SavedState, BadValuesRejectTheWholeText) {
    // The nesting sits under an unknown key, whose value would be skipped if it were shallow, as
    // in UnknownKeysAreIgnored. The depth limit applies to it all the same.
    const std::string deep = Patched(R"("coinCount":1500,)", R"("coinCount":5,"x":)" + std::string(100000, '[') +
                                                                 std::string(100000, ']') + ",");
    struct Case { std::string text; const char* errorPart; };
    // 3000000000 is above the 32-bit maximum 2147483647, -2147483649 is one below the minimum, and
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit date. The object with
    // levelData alone fails on coinCount, so the missing key is reported ahead of the wrong type.
    const Case cases[] = {
        {Patched(R"("coinCount":1500)", R"("coinCount":"12")"), "coinCount"},
        {Patched(R"("coinCount":1500)", R"("coinCount":3000000000)"), "coinCount"},
        {Patched(R"("coinCount":1500)", R"("coinCount":1.5)"), "coinCount"},
        {Patched(R"("coinCount":1500)", R"("coinCount":null)"), "coinCount"},
        {Patched(R"("soundMuted":true)", R"("soundMuted":1)"), "soundMuted"},
        {R"({"levelData":{}})", "coinCount: missing"},
        {Patched(R"("levelData":[{)", R"("levelData":[5,{)"), "levelData[0]"},
        {Patched(R"("starsEarned":[false,false,false,false,false])", R"("starsEarned":[false,1])"),
         "levelData[1].starsEarned[1]"},
        {Patched(R"("hpLevel":5)", R"("hpLevel":-2147483649)"), "gorlaxStats.hpLevel"},
        {Patched(R"("lastRewardClaimedTime":"2026-12-22T10:00:00.0000000+01:00")", R"("lastRewardClaimedTime":5)"),
         "dailyReward.lastRewardClaimedTime"},
        {Patched(R"("rflag":[true,false,false,false])", R"("rflag":"true")"), "rflag"},
        {Patched(R"("dateInstalled":5251021286427387904)", R"("dateInstalled":18446744073709551615)"), "dateInstalled"},
        {Patched(R"("rageCount":2)", R"("rageCount":"x")"), "rageCount"}, // half valid: nothing applied
        {deep, "deeper"},
        {"[]", "object"},
        {"5", "object"},
        {"not json", "parse"},
        {Patched(R"("lastRewardClaimedTime":"2026)", "\"lastRewardClaimedTime\":\"\xff"), "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        SavedState state = KnownState();
        state.coinCount = 7;
        const SavedState before = state;
        std::string error;
        EXPECT_FALSE(ReadSavedState(c.text, state, &error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(state, before);
    }
}

TEST(SavedState, OddButWellTypedValuesAreKeptForTheirOwners) {
    // The monster selector resets a bad selectedMonster; the controls screen reports a bad scheme.
    SavedState state;
    std::string text = Patched(R"("selectedMonster":1)", R"("selectedMonster":-1)");
    Replace(text, R"("controls":1)", R"("controls":7)");
    Replace(text, R"("coinCount":1500)", R"("coinCount":-5)");
    // 2.0 is accepted for an integer because its value is whole, whereas
    // BadValuesRejectTheWholeText refuses 1.5.
    Replace(text, R"("reviveCount":2)", R"("reviveCount":2.0)");
    // Adding 2^63 to this number leaves 639335268000000000, the same ticks as in KnownState; the
    // top bit marks the local kind in place of the UTC bit.
    Replace(text, R"("dateInstalled":5251021286427387904)", R"("dateInstalled":-8584036768854775808)");
    ASSERT_TRUE(ReadSavedState(text, state));
    EXPECT_EQ(state.selectedMonster, -1);
    EXPECT_EQ(state.controls, 7);
    EXPECT_EQ(state.coinCount, -5);
    EXPECT_EQ(state.reviveCount, 2);
    // A local-kind binary date still holds the UTC moment in bits 0-61.
    EXPECT_EQ(DateInstalledMoment(state).utcTicks, engine::DateTime::FromUtcParts(2026, 12, 22, 9)->utcTicks);
}

namespace {

// Both inode and device must match, since inode numbers repeat across file systems. A missing file
// gives false, so a check that the backup is separate also passes when there is no backup.
bool SameInode(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_ino == second.st_ino &&
           first.st_dev == second.st_dev;
}

// Gives each test its own empty folder. WriteRaw and ReadRaw go around the save and load code, so
// damage can be planted and results checked without relying on what is being tested.
class StateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        char pattern[] = "/tmp/stomp_state_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = StateFilePath(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
        engine::Log::SetConsoleEnabled(true);
    }
    // Truncates and rewrites the file under its existing inode, with none of the steps of a real
    // save. A second hard link to it would show the new bytes too.
    void WriteRaw(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string ReadRaw(const std::string& file) {
        std::string text;
        EXPECT_EQ(engine::ReadWholeFile(file, text), engine::ReadFileStatus::Ok) << file;
        return text;
    }
    std::vector<std::string> AsideFiles() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                names.push_back(entry.path().string());
        return names;
    }
    // The coin count labels a save: comparing with WithCoins(2) tells which save a file came from
    // and still covers the remaining fields.
    SavedState WithCoins(int coins) {
        SavedState s = KnownState();
        s.coinCount = coins;
        return s;
    }

    std::string folder, path;
};

} // namespace

TEST_F(StateFileTest, FirstRunThenSaveAndLoad) {
    LogCapture cap;
    SavedState state = WithCoins(1);
    LoadResult result = LoadStateFile(folder, state);
    EXPECT_EQ(result.outcome, LoadOutcome::NoFile);
    EXPECT_FALSE(result.HasSavedData());
    EXPECT_EQ(state, WithCoins(1));
    EXPECT_FALSE(StateFileExists(folder));

    ASSERT_TRUE(SaveStateFile(folder, WithCoins(2)));
    EXPECT_TRUE(StateFileExists(folder));
    EXPECT_EQ(ReadRaw(path), WriteSavedState(WithCoins(2)));
    SavedState loaded;
    EXPECT_EQ(LoadStateFile(folder, loaded).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(loaded, WithCoins(2));
    EXPECT_TRUE(cap.lines().empty());

    ASSERT_TRUE(SaveStateFile(folder, WithCoins(3)));
    EXPECT_EQ(ReadRaw(engine::BackupPathFor(path)), WriteSavedState(WithCoins(2)));
    EXPECT_TRUE(DeleteStateFile(folder));
    EXPECT_FALSE(StateFileExists(folder));
    EXPECT_FALSE(engine::FileExists(engine::BackupPathFor(path)));
}

TEST_F(StateFileTest, BadFileIsSetAsideAndTheBackupLoaded) {
    struct Case { const char* name; std::string text; const char* message; };
    const Case cases[] = {
        {"syntax", "{\"coinCount\":12", "Persistent data corrupted"},
        {"wrong type", R"({"coinCount":"12"})", "Persistent data corrupted"},
        {"empty", "", "Persistent data corrupted"},
        {"missing key", Patched(R"("coinCount":1500,)", ""), "Persistent data corrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the files of the previous case go first; the count of one
        // set-aside file below depends on it.
        DeleteStateFile(folder);
        for (const std::string& aside : AsideFiles()) fs::remove_all(aside);
        ASSERT_TRUE(SaveStateFile(folder, WithCoins(10)));
        ASSERT_TRUE(SaveStateFile(folder, WithCoins(20))); // the backup now holds 10
        WriteRaw(path, c.text);

        LogCapture cap;
        SavedState state = WithCoins(99);
        const LoadResult result = LoadStateFile(folder, state);
        EXPECT_TRUE(cap.Contains(c.message));
        EXPECT_EQ(result.outcome, LoadOutcome::LoadedBackup);
        EXPECT_TRUE(result.HasSavedData());
        EXPECT_EQ(state, WithCoins(10));
        // The backup is back in place, the bad file kept aside, not overwritten.
        EXPECT_EQ(ReadRaw(path), WriteSavedState(WithCoins(10)));
        ASSERT_EQ(AsideFiles().size(), 1u);
        EXPECT_EQ(result.movedAside, AsideFiles()[0]);
        EXPECT_EQ(ReadRaw(result.movedAside), c.text);
    }
}

TEST_F(StateFileTest, BadFileAndBadBackupLeaveACleanFirstRun) {
    WriteRaw(path, "{broken");
    WriteRaw(engine::BackupPathFor(path), R"({"levelData":7})");
    LogCapture cap;
    SavedState state = WithCoins(99);
    EXPECT_EQ(LoadStateFile(folder, state).outcome, LoadOutcome::Unusable);
    EXPECT_EQ(cap.Count("Persistent data corrupted"), 2);
    EXPECT_EQ(state, WithCoins(99));
    EXPECT_FALSE(StateFileExists(folder)); // so the first-run values apply
    EXPECT_FALSE(engine::FileExists(engine::BackupPathFor(path)));
    EXPECT_EQ(AsideFiles().size(), 2u);
}

TEST_F(StateFileTest, SavingOverACorruptedFileMovesItAsideAndKeepsTheGoodBackup) {
    ASSERT_TRUE(SaveStateFile(folder, WithCoins(10)));
    ASSERT_TRUE(SaveStateFile(folder, WithCoins(20)));
    WriteRaw(path, "{garbage");
    // The live file is judged before it is rotated. A plain rotation would put the garbage in the
    // backup's place and lose the 10 coins, the last readable state, since the 20 was overwritten
    // above.
    ASSERT_TRUE(SaveStateFile(folder, WithCoins(30)));
    EXPECT_EQ(ReadRaw(path), WriteSavedState(WithCoins(30)));
    EXPECT_EQ(ReadRaw(engine::BackupPathFor(path)), WriteSavedState(WithCoins(10)));
    ASSERT_EQ(AsideFiles().size(), 1u);
    EXPECT_EQ(ReadRaw(AsideFiles()[0]), "{garbage");
}

TEST_F(StateFileTest, FailedSaveReportsAndKeepsTheOldFile) {
    ASSERT_TRUE(SaveStateFile(folder, WithCoins(10)));
    // A directory under the temporary file's name keeps that file from being opened for writing,
    // so the save fails while the live file is still untouched.
    fs::create_directory(path + ".tmp");
    LogCapture cap;
    EXPECT_FALSE(SaveStateFile(folder, WithCoins(20)));
    EXPECT_TRUE(cap.ContainsSubstring("Save failed"));
    SavedState state;
    EXPECT_EQ(LoadStateFile(folder, state).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(state, WithCoins(10));
    EXPECT_FALSE(SaveStateFile("", WithCoins(20)));
}

// A process killed at any moment of a save leaves a state that loads cleanly and is either
// the one before the save or the one being saved.
TEST_F(StateFileTest, KilledWhileSavingNeverCorruptsTheState) {
    // Every counter carries the generation number, so a mix of two saves would show.
    auto generation = [](int n) {
        SavedState s;
        // For n = 21 this gives 61 levels, all unlocked, and the text "21", so length and content
        // both change from one generation to the next.
        s.coinCount = s.rageCount = s.firebreathCount = s.reviveCount = n;
        s.levelData.resize(60 + n % 20); // ~16 KB: several disk blocks
        for (auto& level : s.levelData) level.unlocked = (n % 2) == 1;
        s.dailyReward.lastRewardClaimedTime = std::to_string(n);
        return s;
    };
    auto generationOf = [](const SavedState& s) {
        // A default record has 0 coins but no levels and an empty time, so it gives -1 and does
        // not pass for generation 0. As last is at least 0, -1 fails the check after each kill.
        const int n = s.coinCount;
        bool consistent = s.rageCount == n && s.firebreathCount == n && s.reviveCount == n &&
                          s.levelData.size() == size_t(60 + n % 20) &&
                          s.dailyReward.lastRewardClaimedTime == std::to_string(n);
        for (const auto& level : s.levelData) consistent = consistent && level.unlocked == ((n % 2) == 1);
        return consistent ? n : -1;
    };

    // The kill lands at a random point of a random save: the child reports each finished save
    // through a pipe, the parent waits for 0-2 of them, then for a part of one save's duration.
    const auto timed = std::chrono::steady_clock::now();
    // These saves measure the duration and also put generation 0 on disk, so a child killed before
    // its first save still leaves a file to load.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SaveStateFile(folder, generation(0)));
    const auto saveMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - timed).count() / 3;
    std::mt19937 random(12345);
    int last = 0;
    const auto start = std::chrono::steady_clock::now();
    int kills = 0;
    // Half the kills land on a child that saves itself, half on one whose saves run on the writer thread.
    while (kills < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        const bool threaded = kills % 2 == 1;
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            // Built after the fork because only the calling thread exists in the child; a writer
            // thread started in the parent would be missing here.
            StateFileWriter writer(threaded);
            // Numbers go on from the last one loaded, so they rise through the whole test and a
            // fallback to an earlier state shows as n below last.
            for (int n = last + 1;; ++n) {
                writer.Save(folder, generation(n));
                // Waiting before the byte is sent makes each byte stand for a finished save, also
                // when the save runs on another thread.
                writer.Wait();
                if (write(pipeFds[1], "s", 1) != 1) _exit(1);
            }
        }
        // With the parent's write end closed, the child's death closes the pipe: poll returns and
        // read gives 0, where otherwise the parent would wait out the 10 seconds.
        close(pipeFds[1]);
        const int savesToWait = std::uniform_int_distribution<int>(0, 2)(random);
        char byte;
        for (int i = 0; i < savesToWait; ++i) {
            // A child stuck before its first save (say a lock held across fork) fails the test, not hangs it.
            pollfd ready{pipeFds[0], POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                FAIL() << "the saving child reported no save within 10 s";
            }
            ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
        }
        // The delay is at most one average save, which aims the kill at the save after the last
        // one waited for. With no save waited for, it can also hit the child before it has begun
        // to write.
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int64_t>(0, saveMicros)(random)));
        kill(child, SIGKILL);
        int status = 0;
        // The load must not start until the child is gone, or both processes would work on the
        // same files.
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        ++kills;

        LogCapture cap;
        SavedState loaded;
        const LoadResult result = LoadStateFile(folder, loaded);
        // Loaded and not LoadedBackup: the live file itself has to be whole, without help from the
        // backup.
        ASSERT_EQ(result.outcome, LoadOutcome::Loaded) << "after kill " << kills;
        ASSERT_FALSE(cap.Contains("Persistent data corrupted"));
        const int n = generationOf(loaded);
        ASSERT_GE(n, last) << "after kill " << kills; // the old state or a newer one, never a mix
        ASSERT_FALSE(SameInode(path, engine::BackupPathFor(path))) << "after kill " << kills;
        // If last is 4 and the child dies during save 6, the file may hold 5 or 6, and the next
        // child starts from whichever was loaded.
        last = n;
    }
    EXPECT_GE(kills, 10);
    EXPECT_GT(last, 0); // the child did get saves through
    RecordProperty("kills", kills);
}

namespace {
// Set in the child after its fork, so the parent's copy stays 0. With 3 the hook returns twice and
// kills the process on its third call; with more than the save has steps it does not reach 0 and
// the save completes.
int g_stepsLeft = 0;
void StopAtStep(const char*) {
    if (--g_stepsLeft == 0) raise(SIGKILL);
}
} // namespace

// The process killed before each step of a save in turn (the first save, and one that keeps a
// backup): state.json loads as the old or the new state, and the backup is never the live file
// under a second name (one truncation would then empty both).
TEST_F(StateFileTest, AKillBeforeAnyStepOfASaveLeavesALoadableStateAndABackupOfItsOwn) {
    for (const bool withBackup : {false, true}) {
        int steps = 0;
        // Each round repeats the same save and stops it one step later. The first child to get
        // through has passed all the steps, which ends the loop and gives their number.
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(testing::Message() << (withBackup ? "rotating save" : "first save") << ", killed at step " << stopAt);
            DeleteStateFile(folder);
            if (withBackup) {
                ASSERT_TRUE(SaveStateFile(folder, WithCoins(1)));
                ASSERT_TRUE(SaveStateFile(folder, WithCoins(2)));
            }
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_stepsLeft = stopAt;
                engine::SetSaveStepHook(StopAtStep);
                _exit(SaveStateFile(folder, WithCoins(3)) ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            const bool killed = WIFSIGNALED(status);
            if (!killed) {
                ASSERT_EQ(WEXITSTATUS(status), 0);
            }

            // This comes ahead of the load because LoadStateFile separates a shared backup itself
            // and would hide one left by the save.
            EXPECT_FALSE(SameInode(path, engine::BackupPathFor(path)));
            LogCapture cap;
            SavedState loaded;
            const LoadOutcome outcome = LoadStateFile(folder, loaded).outcome;
            EXPECT_FALSE(cap.Contains("Persistent data corrupted"));
            if (!withBackup && outcome == LoadOutcome::NoFile) {
                EXPECT_TRUE(killed);
            } else {
                ASSERT_EQ(outcome, LoadOutcome::Loaded);
                // With a backup the old state is 2 and the new one 3. For the first save the
                // expression allows 3 alone, since there was no earlier state.
                EXPECT_TRUE(loaded == WithCoins(withBackup ? 2 : 3) || loaded == WithCoins(3)) << loaded.coinCount;
            }
            if (engine::FileExists(engine::BackupPathFor(path))) {
                SavedState backup;
                EXPECT_TRUE(ReadSavedState(ReadRaw(engine::BackupPathFor(path)), backup));
            }
            if (!killed) {
                steps = stopAt - 1;
                break;
            }
        }
        // A hook that was not called would let the first child finish, giving 0 steps with the
        // checks above all passed; the lower bounds catch that.
        EXPECT_GE(steps, withBackup ? 10 : 6) << "every step of the save was stopped at once";
    }
}

// A backup left as the live file under a second name (an older build killed between the renames
// of a save) is made a copy of its own at the next start, before anything else.
TEST_F(StateFileTest, ASharedBackupIsSeparatedAtStartUp) {
    ASSERT_TRUE(SaveStateFile(folder, WithCoins(5)));
    const std::string backup = engine::BackupPathFor(path);
    // link fails if the target name exists, so this also relies on the first save leaving no
    // backup behind.
    ASSERT_EQ(link(path.c_str(), backup.c_str()), 0);
    ASSERT_TRUE(SameInode(path, backup));
    LogCapture cap;
    SavedState loaded;
    EXPECT_EQ(LoadStateFile(folder, loaded).outcome, LoadOutcome::Loaded);
    EXPECT_FALSE(SameInode(path, backup));
    EXPECT_EQ(ReadRaw(backup), WriteSavedState(WithCoins(5)));
    // A later truncation of the live file leaves the backup whole.
    WriteRaw(path, "");
    // Had the two names still shared an inode, WriteRaw would have emptied the backup as well and
    // left nothing to load.
    EXPECT_EQ(LoadStateFile(folder, loaded).outcome, LoadOutcome::LoadedBackup);
    EXPECT_EQ(loaded, WithCoins(5));
}
