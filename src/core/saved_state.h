#pragma once
// The player's progress as plain data, its state-file text, and the load/save policy for the
// file "state.json" in the data folder. PersistentDataManager (the scene component) owns one
// SavedState and uses these functions; it may derive from SavedState so the fields read as its own.
//
// File text: one JSON object without extra whitespace, keys in the declaration order below.
// Reading matches keys by name: every key must be there (a missing one makes the text invalid),
// unknown keys are ignored, short fixed-size arrays keep their defaults in the missing places. Text is parsed into a copy
// and applied only when all of it is valid, so a bad file never leaves half-overwritten progress.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/clock.h"

// One level's progress; same index as the level list.
struct PersistentLevelData {
    bool unlocked = false;
    bool freeplay = false;
    std::array<bool, 5> starsEarned{};    // star of each task index in normal
    std::array<bool, 5> starsEarnedHM1{}; // ... in hard1
    std::array<bool, 5> starsEarnedHM2{}; // ... in hard2
    bool enemyStarEarned = false;
    bool enemyStarEarnedHM1 = false;
    bool enemyStarEarnedHM2 = false;

    friend bool operator==(const PersistentLevelData&, const PersistentLevelData&) = default;
};

// One monster's progress; indexed by MonsterId.
struct PersistentMonsterData {
    bool unlocked = false; // enough stars collected
    bool bought = false;   // owned, bought with rads or free

    friend bool operator==(const PersistentMonsterData&, const PersistentMonsterData&) = default;
};

// Upgrade levels: indices into each upgrade's value list.
struct PersistentGorlaxStats {
    int32_t magnetLevel = 0;
    int32_t speedLevel = 0;
    int32_t firebreathLevel = 0;
    int32_t rageLevel = 0;
    int32_t hpLevel = 0;
    int32_t timerLevel = 0;
    int32_t hpRefillLevel = 0;
    int32_t meteorShowerLevel = 0;
    int32_t damageLevel = 0;
    int32_t turnSpeedLevel = 0;

    friend bool operator==(const PersistentGorlaxStats&, const PersistentGorlaxStats&) = default;
};

struct DailyRewardStruct {
    // Local time of the last collected reward in the round-trip form
    // ("2024-03-01T18:05:09.1234567+01:00"); empty before the first.
    std::string lastRewardClaimedTime;
    int32_t rewardsInRow = 0; // collections so far, only counted
    int32_t daysRewarded = 0; // index of the next reward day, 0..6

    friend bool operator==(const DailyRewardStruct&, const DailyRewardStruct&) = default;
};

// The saved fields, in file order, with the defaults before any file is read.
// Values are kept as read: a selectedMonster past the roster is reset by the monster selector,
// an unknown controls value is reported by the controls screen.
struct SavedState {
    int32_t coinCount = 0; // rads
    int32_t rageCount = 0;
    int32_t firebreathCount = 0;
    int32_t meteorCount = 3; // shared by meteor shower and triple shot
    int32_t laserbotCount = 3;
    int32_t timesLaunched = 0;
    bool soundMuted = false;
    std::vector<PersistentLevelData> levelData;
    PersistentGorlaxStats gorlaxStats;
    DailyRewardStruct dailyReward;
    std::vector<PersistentMonsterData> persistentMonsterData;
    int32_t selectedMonster = 1;
    bool askedRateUs = false;
    int32_t askedRateUsCount = 0;
    int32_t controls = 0; // a Controls value
    int32_t reviveCount = 0;
    int64_t dateInstalled = 0; // 64-bit binary date, see platform/io/clock.h ToBinary
    std::array<bool, 4> rflag{};  // retention events already sent

    friend bool operator==(const SavedState&, const SavedState&) = default;
};

// `counter` + `amount`, held to the 32-bit range: every addition to a saved counter (rads, charges,
// day counts) goes through here, so a huge saved value plus a reward stays at INT32_MAX instead of
// wrapping negative and being saved that way.
constexpr int32_t SaturatingAdd(int32_t counter, int64_t amount) {
    constexpr int64_t kMin = INT32_MIN;
    constexpr int64_t kMax = INT32_MAX;
    // Clamp the amount first so the 64-bit sum cannot overflow either.
    const int64_t step = amount < kMin - kMax ? kMin - kMax : amount > kMax - kMin ? kMax - kMin : amount;
    const int64_t sum = int64_t{counter} + step;
    return static_cast<int32_t>(sum < kMin ? kMin : sum > kMax ? kMax : sum);
}

inline constexpr std::string_view kStateFileName = "state.json";
inline constexpr size_t kStateFileMaxBytes = 1024 * 1024;

// The exact file text of `state`.
std::string WriteSavedState(const SavedState& state);

// Overwrites `inOut` from `text` (see the header comment). False, `inOut` untouched and `error`
// naming the first problem when the text is not valid JSON of this shape: a syntax error,
// nesting deeper than 64, more than kStateFileMaxBytes, a value of the wrong JSON type, an
// integer outside 32 bits (64 for dateInstalled), a fraction where an integer belongs, a missing
// key, or (with levelCount >= 0) a level list of another length than the game's levels.
bool ReadSavedState(std::string_view text, SavedState& inOut, std::string* error = nullptr, int levelCount = -1);

// The moment in dateInstalled: the ticks of the binary date (bits 0-61).
engine::DateTime DateInstalledMoment(const SavedState& state);

// ---- The state file in a folder ----

std::string StateFilePath(const std::string& folder); // folder + "/state.json"
bool StateFileExists(const std::string& folder);

enum class LoadOutcome {
    NoFile,       // first run (or after a reset): nothing read, no message
    Loaded,       // state.json read
    LoadedBackup, // state.json was missing or corrupted; state.json.bak read and put back in its place
    Unusable,     // state.json and its backup both bad (or only a bad backup): moved aside, `state` untouched
    Unreadable,   // a state file exists but cannot be read: left in place, saves must not run this run
};

struct LoadResult {
    LoadOutcome outcome = LoadOutcome::NoFile;
    std::string movedAside; // where a bad state.json went, if anywhere
    std::string unreadable; // Unreadable: the file that could not be read
    bool fromBackup = false; // Unreadable: `state` holds the backup (read-only, not put back)
    // Whether saved progress was found, for the "file exists" branch of the first-run setup.
    bool HasSavedData() const {
        return outcome == LoadOutcome::Loaded || outcome == LoadOutcome::LoadedBackup || fromBackup;
    }
};

// Loads folder/state.json into `state`.
// - Corrupted (including an empty file): "Persistent data corrupted"; the file is kept under a
//   .corrupt-<time> name and the backup state.json.bak loaded and restored as state.json.
// - Missing (or a dangling link) beside a good backup: "Persistent data missing"; the backup is
//   loaded and put back. With no backup either it is a first run (no message).
// - Cannot be read (permissions, an I/O error, not a regular file): "Persistent data missing" and
//   "Progress will not be saved until ... can be read"; nothing is moved or written, the backup
//   (when readable) fills `state` for this run.
// When the backup is bad too, both are moved aside so the next start is a clean first run.
// A shared backup (the live file under a second name) is made a copy first. With levelCount >= 0 a
// file whose level list has another length is corrupted.
LoadResult LoadStateFile(const std::string& folder, SavedState& state, int levelCount = -1);

// Saves atomically: the previous state.json (when it is a valid state) becomes state.json.bak, a
// corrupted one is moved aside instead. False (logged, old files kept) on any error, and when
// state.json or its backup exists but cannot be read; every failure logs "Progress not saved: ...".
bool SaveStateFile(const std::string& folder, const SavedState& state);

// The progress reset: removes state.json and its backup, so the backup cannot bring back
// the progress later. True when both are gone.
bool DeleteStateFile(const std::string& folder);

// ---- Saving off the frame ----

// Saves the state file on a thread of its own, so that the frame that saves only copies the state.
// The writer runs the same SaveStateFile (atomic write, flushes, backup). Saves keep their order: a
// save handed over while one is in flight is written after it (only the newest waiting copy is kept,
// since each save is the whole state). Synchronous (each Save writes before it returns) where threads
// are not wanted: built without threads (the browser build; `threaded` is then ignored), or asked for.
class StateFileWriter {
public:
    explicit StateFileWriter(bool threaded);
    ~StateFileWriter(); // waits for every save handed over
    StateFileWriter(const StateFileWriter&) = delete;
    StateFileWriter& operator=(const StateFileWriter&) = delete;

    // False in a build without threads (the browser).
    static bool ThreadsAvailable();
    bool threaded() const { return m_threaded; }

    // Threaded: hands a copy over and returns true. Synchronous: saves now and returns the result.
    bool Save(const std::string& folder, const SavedState& state);
    // Returns when every save handed over has ended (written or failed).
    void Wait();
    // Saves that have ended and failed since the writer was made.
    int failed() const;

private:
    struct Shared;
    bool m_threaded;
    std::unique_ptr<Shared> m_shared;
};
