/*
 * Plays one level with the autopilot at the controls and turns what happened into a report, as
 * JSON or as a readable line. AutoplaySession builds the world, subscribes to the level-end window
 * and then starts the game; its Frame() lets the autopilot act, ticks the world and checks the
 * reasons to stop. When the window opens a snapshot is stored, and Report() later returns it with
 * the current wall time, memory, state hash and autopilot counters laid over it. RunAutoplay calls
 * Frame() until it returns false, saves as a quit does, and then corrects the rads against the
 * disk and picks the exit code.
 */
#include "app/autoplay_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include "app/game_setup.h"
#include "core/game_enums.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "screens/ingame_end.h"

namespace {

// FNV-1a over every object's pose and activity, then the level's counters: two runs that agree
// on this agree on where everything is and on what was counted.
std::string StateHash(const engine::World& world) {
    // The bytes go in one after another, so the order of allObjects() counts as much as the
    // values: the same objects listed in another order give another hash.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (const engine::GameObject* object : world.allObjects()) {
        const glm::vec3 p = object->transform().position();
        const glm::quat q = object->transform().rotation();
        // Floats are hashed by their bits, not by nearness, so a difference in the last bit of one
        // coordinate changes the result. The plain array also has no padding bytes that could
        // carry stray values into the hash.
        const float pose[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        mix(pose, sizeof pose);
        const unsigned char active = object->activeInHierarchy() ? 1 : 0;
        mix(&active, 1);
    }
    // With no level manager nothing is mixed in here, and the same goes for the save data below;
    // the hash is then made of the rest.
    if (const LevelManager* session = LevelManager::InstanceOrNull())
        for (int stat : session->stats) mix(&stat, sizeof stat);
    const int counters[3] = {LevelDataClass::enemiesDestroyed(), LevelDataClass::enemiesCount(), LevelDataClass::radCollected()};
    mix(counters, sizeof counters);
    if (const PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) mix(&data->coinCount, sizeof data->coinCount);
    // Padded with zeros to sixteen digits, so the text has one length.
    return fmt::format("{:016x}", hash);
}

} // namespace

long PeakRssKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0; // kilobytes on Linux
}

// ---- AutoplayReport ----

std::string AutoplayReport::Json() const {
    // The ordered variant keeps the keys as they were inserted, so the printed line follows the
    // order of the assignments below.
    nlohmann::ordered_json j;
    j["level"] = level;
    j["mode"] = mode;
    j["seed"] = seed;
    j["monster"] = monster;
    j["outcome"] = outcome;
    j["endSource"] = endSource;
    j["allTasksDone"] = allTasksDone;
    j["tasks"] = nlohmann::ordered_json::array();
    for (const Task& task : tasks) j["tasks"].push_back({{"type", task.type}, {"count", task.count}, {"target", task.target}});
    j["enemiesDestroyed"] = enemiesDestroyed;
    j["enemiesCount"] = enemiesCount;
    j["stars"] = stars;
    j["rads"] = rads;
    j["healthLeft"] = "@healthLeft@";
    j["frames"] = frames;
    // Seconds (and the health share) with three decimals, written as text below: a double would print
    // its binary tail.
    j["simSeconds"] = "@simSeconds@";
    j["tasksDoneSeconds"] = "@tasksDoneSeconds@";
    j["wallSeconds"] = "@wallSeconds@";
    j["peakRssKb"] = peakRssKb;
    j["stateHash"] = stateHash;
    // The key is left out when there was no failure, so a reader of the JSON has to treat it as
    // optional.
    if (!failure.empty()) j["failure"] = failure;
    j["autopilot"] = {{"rage", autopilot.rageClicks},
                      {"special", autopilot.specialClicks},
                      {"lootboxes", autopilot.lootboxesOpened},
                      {"revivesTaken", autopilot.revivesTaken},
                      {"revivesDeclined", autopilot.revivesDeclined},
                      {"targetsGivenUp", autopilot.targetsGivenUp},
                      {"levelEndButton", autopilot.levelEndPressed}};
    std::string text = j.dump();
    // Replaces the placeholder together with its quotation marks, so the value becomes a JSON
    // number and not a string: "@healthLeft@" with 0.25 turns into 0.250. A tasksDoneSeconds that
    // was not reached comes out as -1.000.
    auto put = [&text](std::string_view placeholder, double value) {
        const std::string quoted = fmt::format("\"{}\"", placeholder);
        if (const size_t at = text.find(quoted); at != std::string::npos) text.replace(at, quoted.size(), fmt::format("{:.3f}", value));
    };
    put("@healthLeft@", healthLeft);
    put("@simSeconds@", simSeconds);
    put("@tasksDoneSeconds@", tasksDoneSeconds);
    put("@wallSeconds@", wallSeconds);
    return text;
}

std::string AutoplayReport::Readable() const {
    std::string text = fmt::format("Level {} ({}, seed {}, {}): ", level, mode, seed, monster);
    // A failure takes precedence over the outcome, which would otherwise describe such a run as
    // merely unfinished.
    if (!failure.empty()) text += "not played: " + failure;
    else if (outcome == "unfinished") text += fmt::format("unfinished after {:.1f} s of game time", simSeconds);
    else text += fmt::format("{} by {} after {:.1f} s of game time", outcome, endSource, simSeconds);
    // The factor is game seconds per wall second: 60 s played in 0.5 s prints 120x. With no wall
    // time measured it prints 0x and the division is skipped.
    text += fmt::format(" ({} frames, {:.2f} s wall, {:.0f}x real time)", frames, wallSeconds,
                        wallSeconds > 0.0 ? simSeconds / wallSeconds : 0.0);
    std::string taskList;
    for (const Task& task : tasks) taskList += fmt::format("{}{} {}/{}", taskList.empty() ? "" : ", ", task.type, task.count, task.target);
    text += fmt::format("; tasks: {}{}", taskList.empty() ? "none" : taskList, allTasksDone ? " (all done)" : "");
    text += fmt::format("; enemies {}/{}; stars {}; rads +{}", enemiesDestroyed, enemiesCount, stars, rads);
    return text;
}

// ---- AutoplaySession ----

AutoplaySession::AutoplaySession(const engine::LaunchOptions& options) : m_options(options) {
    // From here on the level is at least 1, which lets the checks below subtract 1 for the
    // zero-based index.
    if (m_options.level <= 0) m_options.level = 1;
    if (m_options.mode.empty()) m_options.mode = "normal";
    ConfigureGame(m_options);
    m_wallStart = Autopilot::WallNow();
    m_world = std::make_unique<engine::World>();
    // Subscribed before StartGame, so the first level-end window cannot be missed. The callback
    // holds `this`, so the session must stay where it is in memory.
    m_levelEnded = UIIngameEnd::onShown().Subscribe(
        [this](const UIIngameEnd& window) { NoteLevelEnd(window.source(), window.isWin); });
    m_started = StartGame(*m_world, m_options);
    if (m_started) {
        const LevelManager* session = LevelManager::InstanceOrNull();
        // Without a level manager the count is 0, so the level number, at least 1, is reported as
        // not existing. The branch after that can therefore use `session` unchecked.
        const int count = session ? session->LevelCount() : 0;
        const Level* level = session ? session->GetLevel(m_options.level - 1) : nullptr;
        if (m_options.level > count) {
            m_levelError = fmt::format("option --level: there is no level {} (the game has {})", m_options.level, count);
            m_over = true;
        } else if (!level || level->scene.empty() || session->currentLevel != m_options.level - 1) {
            m_failure = fmt::format("level {} names no scene", m_options.level);
            m_over = true;
        }
    }
    if (engine::InputSystem* input = m_world->GetSystem<engine::InputSystem>()) {
        // The backend is handed over to the input system; m_input is a borrowed pointer, usable as
        // long as the world lives.
        input->SetBackend(std::make_unique<engine::ScriptedInput>());
        m_input = input->backendAs<engine::ScriptedInput>();
    }
    // Without a scripted backend there is no autopilot, and Frame() then ends the run before its
    // first tick.
    if (m_input) m_autopilot = std::make_unique<Autopilot>(*m_input, AutopilotSettingsFrom(m_options));
    // Both limits apply: the run stops at whichever comes first.
    m_maxFrames = static_cast<int64_t>(std::ceil(m_options.maxSeconds / m_options.frameTime));
    // A negative frame option means no frame limit; 0 is a real limit and runs nothing.
    if (m_options.frames >= 0) m_maxFrames = std::min(m_maxFrames, m_options.frames);
}

AutoplaySession::~AutoplaySession() {
    // The order matters: first no window may call back into a session being taken down, then the
    // autopilot goes, as it was built on the input backend, and last the world that holds that
    // backend.
    m_levelEnded.Reset();
    m_autopilot.reset();
    m_world.reset();
}

bool AutoplaySession::InLevel() const { return PlayingALevel(*m_world); }

AutopilotSettings AutopilotSettingsFrom(const engine::LaunchOptions& options) {
    AutopilotSettings settings;
    // Words other than the ones compared here are not rejected: they fall back to taking the
    // revive and to returning to the map.
    settings.revive = options.revive == "decline" ? ReviveChoice::Decline : ReviveChoice::Take;
    settings.levelEnd = options.levelEnd == "next"      ? LevelEndChoice::Next
                        : options.levelEnd == "restart" ? LevelEndChoice::Restart
                                                        : LevelEndChoice::Map;
    return settings;
}

bool PlayingALevel(engine::World& world) {
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    // While another scene is active, such as a loading scene, the names differ, so a level that is
    // merely selected does not count as being played.
    return level && world.activeScene().name() == level->scene;
}

// Runs one frame in a fixed order: autopilot, tick, failed start, tasks, level start, end
// conditions. When one of the end conditions at the bottom is met the call still returns true,
// since its frame was run; the next call returns false without ticking.
bool AutoplaySession::Frame() {
    if (m_over) return false;
    if (!m_started || !m_autopilot || m_frames >= m_maxFrames) {
        m_over = true;
        return false;
    }
    // m_levelStarted is set after a tick, so the autopilot's first step comes in the frame after
    // the level's scene was first seen.
    if (m_levelStarted && InLevel()) m_autopilot->Step(*m_world);
    const double tickStart = Autopilot::WallNow();
    m_world->Tick(m_options.frameTime);
    ++m_frames;
    const double now = Autopilot::WallNow();
    m_lastTickSeconds = now - tickStart;
    m_wallSeconds = now - m_wallStart;
    if (!m_levelStarted) {
        // A level whose scene is missing or broken never starts: say so now, not after the time limit.
        const LevelManager* session = LevelManager::InstanceOrNull();
        const Level* level = session ? session->GetCurrentLevel() : nullptr;
        // The name is compared with the level's own scene, so another scene that fails to load
        // does not end the run.
        const std::string& failed = m_world->sceneManager().lastFailedScene();
        if (level && !failed.empty() && failed == level->scene) {
            m_failure = fmt::format("level {}'s scene '{}' could not be loaded", m_options.level, failed);
            m_over = true;
            return false;
        }
    }

    // Called before the start is noted below, so in the frame where the level appears it does
    // nothing, and the tasks are first checked one frame later.
    NoteTasksDone();
    if (!m_levelStarted && InLevel()) {
        m_levelStarted = true;
        const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
        // The baseline for the rads gained: 120 here and 150 at the end are reported as 30.
        m_radsAtStart = data ? data->coinCount : 0;
    }
    // The frame after the level-end button was pressed has run its click through: the run is over.
    if (m_ended && m_autopilot->levelEndAnswered() && ++m_framesAfterAnswer >= 1) m_over = true;
    // Free play has no end of its own: it ends when nothing is left to break.
    if (m_levelStarted && LevelDataClass::levelMode() == LevelModeEnum::free) {
        // One frame with a target sets the count back to 0, so the idle time has to be unbroken.
        m_idleFrames = m_autopilot->hasTarget() ? 0 : m_idleFrames + 1;
        if (static_cast<double>(m_idleFrames) * m_options.frameTime >= Autopilot::kFreePlayIdleSeconds) m_over = true;
    }
    return true;
}

void AutoplaySession::NoteLevelEnd(const std::string& source, bool won) {
    if (m_ended) return;
    NoteTasksDone(); // the last task (a boss's death) may end the level in the frame it is done
    // Must come before m_ended is set: Report() would otherwise return the still empty m_atEnd
    // instead of measuring the world. m_frames grows after the tick, so a window opened during a
    // tick is recorded without the running frame.
    m_atEnd = Report();
    m_ended = true;
    m_atEnd.outcome = won ? "won" : "lost";
    m_atEnd.endSource = source;
}

void AutoplaySession::NoteTasksDone() {
    // A time of 0 or more means the moment was already noted; the initial -1 means it was not.
    if (!m_levelStarted || m_tasksDoneSeconds >= 0.0) return;
    const LevelManager* session = LevelManager::InstanceOrNull();
    if (session && session->IsLevelTasksDone()) m_tasksDoneSeconds = m_world->time().gameTime;
}

AutoplayReport LevelResultNow(const engine::World& world, bool levelStarted, int radsAtStart) {
    AutoplayReport r;
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const LevelModeEnum mode = LevelDataClass::levelMode();
    // Level 0 tells the caller that there was no level manager; Report() then puts in the level
    // that was asked for.
    r.level = session ? session->currentLevel + 1 : 0;
    r.mode = std::string(engine::EnumToString(mode));
    r.monster = data ? std::string(engine::EnumToString(static_cast<MonsterId>(data->selectedMonster))) : std::string();
    r.levelStarted = levelStarted;
    if (level && mode != LevelModeEnum::free)
        for (const LevelTask& task : level->tasks)
            r.tasks.push_back({std::string(engine::EnumToString(task.type)), session->GetStat(task.type), task.GetCount()});
    r.allTasksDone = session && levelStarted && session->IsLevelTasksDone();
    r.enemiesDestroyed = LevelDataClass::enemiesDestroyed();
    r.enemiesCount = LevelDataClass::enemiesCount();
    r.stars = session ? session->StarsNow() : 0;
    // Before the level started there is no baseline, so the gain is 0 rather than the whole
    // balance. Rads spent during the level reduce it.
    r.rads = data && levelStarted ? data->coinCount - radsAtStart : 0;
    // Health is not looked up before the level started and then keeps its default of 0.0. A body
    // with 35 of 140 points gives 0.25; a maximum of 0 gives 0.0 instead of a division by zero.
    if (const PlayerColliderScript* body = levelStarted ? MonsterSelector::GetColliderScript() : nullptr)
        r.healthLeft = body->hpMax > 0.0f ? std::clamp(static_cast<double>(body->hpAmount / body->hpMax), 0.0, 1.0) : 0.0;
    r.peakRssKb = PeakRssKb();
    r.stateHash = StateHash(world);
    return r;
}

AutoplayReport AutoplaySession::Report() const {
    AutoplayReport r;
    // After the level-end window the tasks, rads, frames and game time are those of the snapshot,
    // so the frames spent on answering the window do not change them.
    if (m_ended) r = m_atEnd;
    else {
        r = LevelResultNow(*m_world, m_levelStarted, m_radsAtStart);
        if (r.level == 0) r.level = m_options.level;
        r.frames = m_frames;
        r.simSeconds = m_world->time().gameTime;
        r.tasksDoneSeconds = m_tasksDoneSeconds;
    }
    // Set in both cases. The state hash is thus that of the world at the time of this call, not of
    // the moment the window opened.
    r.seed = m_options.seed;
    r.failure = m_failure;
    r.wallSeconds = m_wallSeconds;
    r.peakRssKb = PeakRssKb();
    r.stateHash = StateHash(*m_world);
    if (m_autopilot) r.autopilot = m_autopilot->counters();
    return r;
}

// ---- The program's run ----

AutoplayRunResult RunAutoplay(const engine::LaunchOptions& options) {
    AutoplayRunResult result;
    AutoplaySession session(options);
    if (!session.levelError().empty()) {
        result.commandLineError = session.levelError();
        result.exitCode = 2;
        return result;
    }
    while (session.Frame()) {
    }
    // The end of the run is the program quitting normally: the progress is saved.
    PersistentDataManager::OnApplicationQuit();
    result.report = session.Report();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    // A save counts when it was not refused, no write failed during the run and there is a folder
    // to write to.
    const bool saved = data && data->saveRefusal().empty() && data->failedSaves() == 0 && !data->dataFolder().empty();
    if (data) {
        // The rads the next start will see: what reached the state file, not what memory holds.
        const int inMemory = data->coinCount;
        const std::optional<int> onDisk = RadsOnDisk(data->dataFolder());
        // Shifts the gain by the difference between disk and memory. With 30 gained and 150 in
        // memory, 150 on disk leaves 30 and 120 on disk gives 0. Without a value from the disk the
        // fallback is 150 - 30 = 120, so the gain also becomes 0.
        result.report.rads = SaturatingAdd(result.report.rads, int64_t{onDisk.value_or(inMemory - result.report.rads)} - inMemory);
    }
    // Checked first because it carries the exact reason; the branches below have a general
    // message.
    if (!result.report.failure.empty()) {
        engine::Log::Error("The autopilot's level could not be played: " + result.report.failure);
        result.exitCode = 1;
    } else if (!session.started() || !result.report.levelStarted) {
        engine::Log::Error("The autopilot's level never started");
        result.exitCode = 1;
    } else if (!saved) {
        engine::Log::Error("The progress of the autoplayed level could not be saved");
        result.exitCode = 1;
    }
    return result;
}
