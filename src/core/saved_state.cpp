#include "core/saved_state.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/app/build_info.h"
#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"

namespace {

using Json = nlohmann::ordered_json;

// ---- One field list per record, in file order; used by the writer and the reader ----
//
// Why the saved state keeps its own field lists instead of the type registry's: the state file is the
// only store of the player's progress and has a stricter contract than authored content. The registry's
// reader logs a bad field and goes on with the rest (right for a scene a person edits); the state file
// is all or nothing (a bad file must never leave half-overwritten progress), rejects values the
// registry would coerce (a fraction or a 64-bit number in a 32-bit counter), writes every field with
// no defaults left out, and keeps fixed-size arrays at their size. These records are plain data that
// no scene or template holds, so nothing else needs them registered.

template <class R, class T>
concept RecordOf = std::is_same_v<std::remove_const_t<R>, T>;

template <class R, class F> requires RecordOf<R, PersistentLevelData>
void ForEachField(R& r, F&& field) {
    field("unlocked", r.unlocked);
    field("freeplay", r.freeplay);
    field("starsEarned", r.starsEarned);
    field("starsEarnedHM1", r.starsEarnedHM1);
    field("starsEarnedHM2", r.starsEarnedHM2);
    field("enemyStarEarned", r.enemyStarEarned);
    field("enemyStarEarnedHM1", r.enemyStarEarnedHM1);
    field("enemyStarEarnedHM2", r.enemyStarEarnedHM2);
}

template <class R, class F> requires RecordOf<R, PersistentMonsterData>
void ForEachField(R& r, F&& field) {
    field("unlocked", r.unlocked);
    field("bought", r.bought);
}

template <class R, class F> requires RecordOf<R, PersistentGorlaxStats>
void ForEachField(R& r, F&& field) {
    field("magnetLevel", r.magnetLevel);
    field("speedLevel", r.speedLevel);
    field("firebreathLevel", r.firebreathLevel);
    field("rageLevel", r.rageLevel);
    field("hpLevel", r.hpLevel);
    field("timerLevel", r.timerLevel);
    field("hpRefillLevel", r.hpRefillLevel);
    field("meteorShowerLevel", r.meteorShowerLevel);
    field("damageLevel", r.damageLevel);
    field("turnSpeedLevel", r.turnSpeedLevel);
}

template <class R, class F> requires RecordOf<R, DailyRewardStruct>
void ForEachField(R& r, F&& field) {
    field("lastRewardClaimedTime", r.lastRewardClaimedTime);
    field("rewardsInRow", r.rewardsInRow);
    field("daysRewarded", r.daysRewarded);
}

template <class R, class F> requires RecordOf<R, SavedState>
void ForEachField(R& r, F&& field) {
    field("coinCount", r.coinCount);
    field("rageCount", r.rageCount);
    field("firebreathCount", r.firebreathCount);
    field("meteorCount", r.meteorCount);
    field("laserbotCount", r.laserbotCount);
    field("timesLaunched", r.timesLaunched);
    field("soundMuted", r.soundMuted);
    field("levelData", r.levelData);
    field("gorlaxStats", r.gorlaxStats);
    field("dailyReward", r.dailyReward);
    field("persistentMonsterData", r.persistentMonsterData);
    field("selectedMonster", r.selectedMonster);
    field("askedRateUs", r.askedRateUs);
    field("askedRateUsCount", r.askedRateUsCount);
    field("controls", r.controls);
    field("reviveCount", r.reviveCount);
    field("dateInstalled", r.dateInstalled);
    field("rflag", r.rflag);
}

template <class T>
concept Record = requires(const T& r) { ForEachField(r, [](const char*, const auto&) {}); };

template <class T> struct IsStdArray : std::false_type {};
template <class T, size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// ---- Writer ----

template <class T>
Json ToJson(const T& value) {
    if constexpr (Record<T>) {
        Json obj = Json::object();
        ForEachField(value, [&obj](const char* key, const auto& member) { obj[key] = ToJson(member); });
        return obj;
    } else if constexpr (IsStdArray<T>::value || IsVector<T>::value) {
        Json arr = Json::array();
        for (const auto& element : value) arr.push_back(ToJson(element));
        return arr;
    } else {
        return Json(value);
    }
}

// ---- Reader ----

const char* TypeName(const Json& v) { return v.type_name(); }

// Overwrites `target` from `value`; on a problem sets `error` (path-qualified) and returns false.
template <class T>
bool FromJson(const Json& value, T& target, const std::string& path, std::string& error) {
    if constexpr (Record<T>) {
        if (!value.is_object()) {
            error = fmt::format("{}: expected an object, found {}", path, TypeName(value));
            return false;
        }
        bool ok = true;
        ForEachField(target, [&](const char* key, auto& member) {
            if (!ok) return;
            const std::string at = path.empty() ? std::string(key) : path + "." + key;
            // All or nothing: a missing key would restart that value at its default (0 rads).
            if (const Json* v = engine::FindMember(value, key)) ok = FromJson(*v, member, at, error);
            else {
                error = fmt::format("{}: missing", at);
                ok = false;
            }
        });
        return ok;
    } else if constexpr (IsStdArray<T>::value) {
        // Fixed length: a short array keeps the current values past its end, extra entries are dropped.
        if (!value.is_array()) {
            error = fmt::format("{}: expected an array, found {}", path, TypeName(value));
            return false;
        }
        for (size_t i = 0; i < value.size(); ++i) {
            typename T::value_type element{};
            if (!FromJson(value[i], element, fmt::format("{}[{}]", path, i), error)) return false;
            if (i < target.size()) target[i] = element;
        }
        return true;
    } else if constexpr (IsVector<T>::value) {
        // Variable length: replaced by the file's entries, each starting from the record's defaults.
        if (!value.is_array()) {
            error = fmt::format("{}: expected an array, found {}", path, TypeName(value));
            return false;
        }
        T entries(value.size());
        for (size_t i = 0; i < value.size(); ++i)
            if (!FromJson(value[i], entries[i], fmt::format("{}[{}]", path, i), error)) return false;
        target = std::move(entries);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (engine::AsBool(value, target)) return true;
        error = fmt::format("{}: expected true or false, found {}", path, engine::DumpJson(value).substr(0, 40));
        return false;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (engine::AsInt32(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), target))
            return true;
        error = fmt::format("{}: expected a 32-bit integer, found {}", path, engine::DumpJson(value).substr(0, 40));
        return false;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        if (engine::AsInt(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), target))
            return true;
        error = fmt::format("{}: expected a 64-bit integer, found {}", path, engine::DumpJson(value).substr(0, 40));
        return false;
    } else {
        static_assert(std::is_same_v<T, std::string>);
        if (engine::AsString(value, target)) return true;
        error = fmt::format("{}: expected a string, found {}", path, TypeName(value));
        return false;
    }
}

// ---- Files ----

enum class FileCheck { Missing, Good, Unreadable, Corrupted };

// Reads and validates one state file. `parsed` gets the state only when Good.
FileCheck CheckStateFile(const std::string& path, const SavedState& base, SavedState& parsed, std::string& text,
                         std::string& detail, int levelCount = -1) {
    const engine::ReadFileStatus status = engine::ReadWholeFile(path, text, kStateFileMaxBytes, &detail);
    if (status == engine::ReadFileStatus::Missing) return FileCheck::Missing;
    if (status == engine::ReadFileStatus::TooLarge) return FileCheck::Corrupted;
    if (status != engine::ReadFileStatus::Ok) return FileCheck::Unreadable;
    // An empty file is no state at all (a write cut short by an older build or another tool);
    // counting it as valid would leave the progress at bare defaults with nothing unlocked.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        detail = "empty file";
        return FileCheck::Corrupted;
    }
    parsed = base;
    return ReadSavedState(text, parsed, &detail, levelCount) ? FileCheck::Good : FileCheck::Corrupted;
}

void ReportBadFile(FileCheck check, const std::string& path, const std::string& detail) {
    engine::Log::Error(check == FileCheck::Unreadable ? "Persistent data missing" : "Persistent data corrupted");
    engine::Log::Warning(fmt::format("{}: {}", path, detail));
}

} // namespace

std::string WriteSavedState(const SavedState& state) { return engine::DumpJson(ToJson(state)); }

bool ReadSavedState(std::string_view text, SavedState& inOut, std::string* error, int levelCount) {
    Json root;
    std::string problem;
    if (!engine::ParseJson(text, root, &problem, kStateFileMaxBytes)) {
        if (error) *error = problem;
        return false;
    }
    SavedState copy = inOut;
    if (!root.is_object()) problem = fmt::format("expected an object, found {}", root.type_name());
    else FromJson(root, copy, "", problem);
    if (problem.empty() && levelCount >= 0 && copy.levelData.size() != static_cast<size_t>(levelCount))
        problem = fmt::format("levelData: {} levels, the game has {}", copy.levelData.size(), levelCount);
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    inOut = std::move(copy);
    if (error) error->clear();
    return true;
}

engine::DateTime DateInstalledMoment(const SavedState& state) {
    return engine::DateTime::FromUtcTicks(static_cast<int64_t>(static_cast<uint64_t>(state.dateInstalled) &
                                                               0x3FFF'FFFF'FFFF'FFFFull));
}

std::string StateFilePath(const std::string& folder) { return folder + "/" + std::string(kStateFileName); }

bool StateFileExists(const std::string& folder) { return !folder.empty() && engine::FileExists(StateFilePath(folder)); }

LoadResult LoadStateFile(const std::string& folder, SavedState& state, int levelCount) {
    LoadResult result;
    if (folder.empty()) return result; // no data folder: already reported by whoever looked it up
    const std::string path = StateFilePath(folder);
    const std::string backupPath = engine::BackupPathFor(path);
    // Before anything reads or rotates them: a backup that is the live file under a second name
    // (an older build killed inside a save) becomes a copy of its own.
    engine::SeparateBackup(path);

    SavedState parsed;
    std::string text, detail;
    const FileCheck primary = CheckStateFile(path, state, parsed, text, detail, levelCount);
    if (primary == FileCheck::Good) {
        state = std::move(parsed);
        result.outcome = LoadOutcome::Loaded;
        return result;
    }

    // A file that cannot be read may still hold the progress (wrong owner, a disk error): it is
    // never moved or overwritten. The backup, when readable, is used for this run only.
    auto refuseSaves = [&](const std::string& unreadable, const std::string& why) {
        engine::Log::Error(fmt::format("Progress will not be saved until {} can be read ({})", unreadable, why));
        result.outcome = LoadOutcome::Unreadable;
        result.unreadable = unreadable;
    };
    if (primary == FileCheck::Unreadable) {
        ReportBadFile(primary, path, detail);
        refuseSaves(path, detail);
        std::string backupText;
        if (CheckStateFile(backupPath, state, parsed, backupText, detail, levelCount) == FileCheck::Good) {
            engine::Log::Warning(fmt::format("Loaded the backup {} for this run", backupPath));
            state = std::move(parsed);
            result.fromBackup = true;
        }
        return result;
    }

    std::string backupText, backupDetail;
    const FileCheck backup = CheckStateFile(backupPath, state, parsed, backupText, backupDetail, levelCount);
    if (primary == FileCheck::Missing) {
        // No state.json (deleted, or a dangling link) beside a good backup is lost progress, not a
        // first run: a first run's saves would rotate the good backup away.
        if (backup == FileCheck::Missing) return result;
        if (backup == FileCheck::Good) {
            engine::Log::Error("Persistent data missing");
            if (!engine::WriteFileAtomic(path, backupText))
                engine::Log::Error(fmt::format("Could not restore {} from its backup", path));
            engine::Log::Warning(fmt::format("{} is missing; loaded the backup {} and put it back", path, backupPath));
            state = std::move(parsed);
            result.outcome = LoadOutcome::LoadedBackup;
            return result;
        }
        ReportBadFile(backup, backupPath, backupDetail);
        if (backup == FileCheck::Unreadable) {
            refuseSaves(backupPath, backupDetail);
            return result;
        }
        result.movedAside = engine::MoveAside(backupPath);
        result.outcome = LoadOutcome::Unusable;
        return result;
    }

    // Corrupted.
    ReportBadFile(primary, path, detail);
    if (backup == FileCheck::Good) {
        // Keep the bad file for inspection, then put the backup in its place in one rename, so
        // there is never a moment without a state.json (which would read as a first run).
        result.movedAside = engine::LinkAside(path);
        if (!engine::WriteFileAtomic(path, backupText))
            engine::Log::Error(fmt::format("Could not restore {} from its backup", path));
        engine::Log::Warning(fmt::format("Loaded the backup {}", backupPath));
        state = std::move(parsed);
        result.outcome = LoadOutcome::LoadedBackup;
        return result;
    }
    result.movedAside = engine::MoveAside(path);
    if (backup == FileCheck::Unreadable) {
        ReportBadFile(backup, backupPath, backupDetail);
        refuseSaves(backupPath, backupDetail);
        return result;
    }
    if (backup != FileCheck::Missing) {
        ReportBadFile(backup, backupPath, backupDetail);
        engine::MoveAside(backupPath);
    }
    result.outcome = LoadOutcome::Unusable;
    return result;
}

bool SaveStateFile(const std::string& folder, const SavedState& state) {
    auto notSaved = [](const std::string& why) {
        engine::Log::Error(fmt::format("Progress not saved: {}", why));
        return false;
    };
    if (folder.empty()) {
        engine::Log::Error("Save failed: no data folder");
        return notSaved("no data folder");
    }
    const std::string path = StateFilePath(folder);
    const std::string text = WriteSavedState(state);
    if (text.empty()) return notSaved("the state could not be written as text"); // the dump logged why

    SavedState scratch;
    std::string current, detail;
    // A file that cannot be read is never overwritten or rotated away: it may hold the progress.
    const std::string backupPath = engine::BackupPathFor(path);
    if (CheckStateFile(backupPath, scratch, scratch, current, detail) == FileCheck::Unreadable)
        return notSaved(fmt::format("{} cannot be read ({})", backupPath, detail));
    const FileCheck check = CheckStateFile(path, scratch, scratch, current, detail);
    bool saved = false;
    if (check == FileCheck::Unreadable) return notSaved(fmt::format("{} cannot be read ({})", path, detail));
    if (check == FileCheck::Missing) {
        saved = engine::WriteFileAtomic(path, text);
    } else if (check == FileCheck::Good) {
        // Only a valid file may become the backup.
        saved = engine::SaveFileAtomic(path, text);
    } else {
        // A bad one is moved aside, never overwritten.
        engine::MoveAside(path);
        saved = engine::WriteFileAtomic(path, text);
    }
    return saved || notSaved(fmt::format("could not write {}", path));
}

bool DeleteStateFile(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string path = StateFilePath(folder);
    const bool backupGone = engine::RemoveFile(engine::BackupPathFor(path));
    return engine::RemoveFile(path) && backupGone;
}

// ---- StateFileWriter ----

struct StateFileWriter::Shared {
    std::mutex mutex;
    std::condition_variable wake;  // the writer: a save waits, or stop
    std::condition_variable ended; // Wait(): the writer went idle
    std::optional<std::pair<std::string, SavedState>> waiting;
    bool writing = false;
    bool stop = false;
    std::atomic<int> failed{0};
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || waiting; });
            if (!waiting) return; // stop, nothing left
            auto job = std::move(*waiting);
            waiting.reset();
            writing = true;
            lock.unlock();
            const bool saved = SaveStateFile(job.first, job.second);
            lock.lock();
            writing = false;
            if (!saved && failed.load() < std::numeric_limits<int>::max()) failed.fetch_add(1);
            if (!waiting) ended.notify_all();
        }
    }
};

StateFileWriter::StateFileWriter(bool threaded)
    : m_threaded(threaded && engine::kThreadsAvailable), m_shared(std::make_unique<Shared>()) {
    if (m_threaded) m_shared->thread = std::thread([shared = m_shared.get()] { shared->Run(); });
}

StateFileWriter::~StateFileWriter() {
    if (!m_threaded) return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    m_shared->thread.join(); // the writer finishes what it was handed first
}

bool StateFileWriter::ThreadsAvailable() { return engine::kThreadsAvailable; }

bool StateFileWriter::Save(const std::string& folder, const SavedState& state) {
    if (!m_threaded) {
        const bool saved = SaveStateFile(folder, state);
        if (!saved && m_shared->failed.load() < std::numeric_limits<int>::max()) m_shared->failed.fetch_add(1);
        return saved;
    }
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->waiting.emplace(folder, state);
    }
    m_shared->wake.notify_one();
    return true;
}

void StateFileWriter::Wait() {
    if (!m_threaded) return;
    std::unique_lock lock(m_shared->mutex);
    m_shared->ended.wait(lock, [this] { return !m_shared->writing && !m_shared->waiting; });
}

int StateFileWriter::failed() const { return m_shared->failed.load(); }
