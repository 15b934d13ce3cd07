/*
 * Plays through many levels in one go, moving between the map and the levels as a player would,
 * and reports on the whole run. CampaignSession::Frame() compares the active scene with its own
 * flags to notice entering or leaving a level or the map; on the map ChooseNext() picks the next
 * play and the map pilot carries it out, in a level a fresh Autopilot plays. The next level is
 * either the first one not yet won or, in a soak, the next step of a SoakPlan. RunCampaign wraps
 * this with settings, a locked temporary data folder, printing, a check of the saved state and the
 * exit code.
 */
#include "app/campaign_run.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/io/files.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "screens/ingame_end.h"

namespace {

// Compared with the active scene's name in Frame(), so it has to match the map scene's name
// exactly.
constexpr std::string_view kMapScene = "MenuMap";
constexpr int64_t kMapSettleFrames = 2;     // frames the map runs before the plan is made

std::string Fixed3(double value) { return fmt::format("{:.3f}", value); }

} // namespace

SoakPlan::SoakPlan(int levelCount, const CampaignSettings& settings) : m_seeds(settings.soakSeeds), m_modes(settings.soakModes) {
    std::vector<int>& levels = m_levels;
    for (int level : settings.soakLevelIndices) {
        // With 10 levels, -1 becomes 9, while -11 becomes -1 and is dropped by the range check.
        // Order and duplicates in the list are kept, so a level named twice is planned twice.
        if (level < 0) level += levelCount; // from the end: -1 is the last
        if (level >= 0 && level < levelCount) levels.push_back(level);
    }
    // The level count from the settings matters just when no explicit list was given. Of 10
    // levels, a setting of 3 plans the first three, 15 is cut to 10, and 0 plans them all.
    if (settings.soakLevelIndices.empty()) {
        const int count = settings.soakLevels > 0 ? std::min(settings.soakLevels, levelCount) : levelCount;
        for (int level = 0; level < count; ++level) levels.push_back(level);
    }
}

// Reads the step number like a counter with mixed digits: the mode changes fastest, then the
// level, then the seed. With 2 modes and 3 levels, step 7 is mode 7 % 2 = 1, level (7 / 2) % 3 = 0
// and seed 7 / 6 = 1. The seed index is not wrapped, so the step must be below the plan's size,
// which ChooseNext() checks first.
CampaignStep SoakPlan::operator[](uint64_t step) const {
    const uint64_t modes = m_modes.size(), levels = m_levels.size();
    return {m_levels[static_cast<size_t>((step / modes) % levels)], m_modes[static_cast<size_t>(step % modes)],
            m_seeds[static_cast<size_t>(step / (modes * levels))]};
}

// ---- CampaignReport ----

std::string CampaignReport::Json() const {
    nlohmann::ordered_json j;
    j["levelCount"] = levelCount;
    // Counts plays, not different levels: a level tried three times adds three, while levelsWon
    // counts a level once.
    j["levelsPlayed"] = levels.size();
    j["levelsWon"] = levelsWon;
    j["allWon"] = allWon;
    j["lastLevelReached"] = lastLevelReached;
    j["stop"] = stop;
    j["upgradesBought"] = map.upgradesBought;
    j["monstersBought"] = map.monstersBought;
    j["ragePacksBought"] = map.ragePacksBought;
    j["dailyRewardsCollected"] = map.dailyRewardsCollected;
    j["levelsBought"] = map.levelsBought;
    j["mapClicks"] = map.clicks;
    j["rads"] = rads;
    j["totalStars"] = totalStars;
    j["frames"] = frames;
    // Placeholders again, swapped for three-decimal numbers after the dump.
    j["simSeconds"] = "@sim@";
    j["wallSeconds"] = "@wall@";
    j["peakRssKb"] = peakRssKb;
    j["restarts"] = restarts;
    j["errorLines"] = errorLines;
    j["firstError"] = firstError;
    nlohmann::ordered_json outer;
    // The wrapping "summary" key tells this line apart from the lines printed for single plays,
    // which start with "play".
    outer["summary"] = j;
    std::string text = outer.dump();
    auto put = [&text](std::string_view placeholder, double value) {
        const std::string quoted = fmt::format("\"{}\"", placeholder);
        if (const size_t at = text.find(quoted); at != std::string::npos) text.replace(at, quoted.size(), Fixed3(value));
    };
    put("@sim@", simSeconds);
    put("@wall@", wallSeconds);
    return text;
}

std::string CampaignReport::Readable() const {
    // Counted from the list of plays, so these three add up to the number of plays and can exceed
    // the number of levels.
    int won = 0, lost = 0, unfinished = 0;
    for (const AutoplayReport& level : levels) {
        if (level.outcome == "won") ++won;
        else if (level.outcome == "lost") ++lost;
        else ++unfinished;
    }
    return fmt::format("{} of {} levels won after {} plays ({} won, {} lost, {} unfinished); {}; {:.0f} s of game time in "
                       "{:.1f} s wall ({:.0f}x real time); bought {} upgrades, {} monsters, {} rage packs, {} levels; {} rads, {} stars; "
                       "{} error lines",
                       levelsWon, levelCount, levels.size(), won, lost, unfinished, stop, simSeconds, wallSeconds,
                       wallSeconds > 0.0 ? simSeconds / wallSeconds : 0.0, map.upgradesBought, map.monstersBought,
                       map.ragePacksBought, map.levelsBought, rads, totalStars, errorLines);
}

// ---- CampaignSession ----

CampaignSession::CampaignSession(const engine::LaunchOptions& options, CampaignSettings settings)
    : m_options(options), m_settings(std::move(settings)) {
    // Created before the game is configured, so errors logged during configuration and start are
    // counted too.
    m_log = std::make_unique<engine::LogCapture>();
    ConfigureGame(m_options);
    m_wallStart = Autopilot::WallNow();
    StartWorld();
    const LevelManager* session = LevelManager::InstanceOrNull();
    m_report.levelCount = session ? session->LevelCount() : 0;
    // Three tables with one entry per level, indexed from 0. Their size is fixed here, and the
    // loops and LeaveLevel() check their index against the level count.
    m_won.assign(static_cast<size_t>(m_report.levelCount), false);
    m_tries.assign(static_cast<size_t>(m_report.levelCount), 0);
    m_replays.assign(static_cast<size_t>(m_report.levelCount), 0);
    if (m_settings.soak) {
        m_plan = SoakPlan(m_report.levelCount, m_settings);
        // Needs the world started above, since it edits the save data of the running game.
        OpenEveryLevel();
    } else {
        MarkLevelsWonInTheSave();
    }
    // Later code relies on this check: EnterLevel() dereferences m_input, and Frame() returns at
    // once after a stop.
    if (!m_started || !m_input) Stop("the game did not start");
    else if (m_report.levelCount == 0) Stop("the game has no levels");
    m_levelSeed = m_options.seed;
}

void CampaignSession::StartWorld() {
    m_world = std::make_unique<engine::World>();
    // The result is taken when the window opens, because by the time LeaveLevel() notices the
    // change the level's scene is no longer active. Windows shown before the level was entered,
    // and second windows for the same play, are ignored.
    m_levelEndShown = UIIngameEnd::onShown().Subscribe([this](const UIIngameEnd& window) {
        if (!m_inLevel || m_levelEnded) return;
        m_levelEnded = true;
        m_levelResult = LevelResultNow(*m_world, true, m_levelStartRads);
        m_levelResult.outcome = window.isWin ? "won" : "lost";
        m_levelResult.endSource = window.source();
        // The world's clock and the frame count run on through map and loading, so the play's own
        // share is the difference from its start.
        m_levelResult.frames = m_frames - m_levelStartFrame;
        m_levelResult.simSeconds = m_world->time().gameTime - m_levelStartGameTime;
    });
    // Works on a copy with level and scene cleared, so the game takes its usual way through the
    // loading scene while m_options keeps what the caller asked for.
    engine::LaunchOptions start = m_options;
    start.level = 0;
    start.scene.clear();
    m_started = StartGame(*m_world, start);
    // After a restart this still points into the backend of the destroyed world, so it is cleared
    // before a new one is looked up.
    m_input = nullptr;
    if (engine::InputSystem* input = m_world->GetSystem<engine::InputSystem>()) {
        input->SetBackend(std::make_unique<engine::ScriptedInput>());
        m_input = input->backendAs<engine::ScriptedInput>();
    }
}

// The player closes the game (the quit save) and starts it again from the loading scene.
void CampaignSession::RestartGame() {
    PersistentDataManager::OnApplicationQuit();
    // A new world starts its own game clock, so the old world's time is added up before that world
    // goes. Worlds of 100 s and 50 s followed by one at 20 s are reported as 170 s.
    m_simSecondsBefore += m_world->time().gameTime;
    // The subscription and the autopilot go before the world they depend on, as in the destructor.
    m_levelEndShown.Reset();
    m_autopilot.reset();
    m_world.reset();
    ++m_restarts;
    // Makes the next sight of the map count as a new arrival, which resets the map's frame count
    // and asks for a new plan.
    m_onMap = false;
    StartWorld();
    if (!m_started || !m_input) Stop("the game did not start again");
}

CampaignSession::~CampaignSession() {
    m_levelEndShown.Reset();
    m_autopilot.reset();
    m_world.reset();
    // The log capture goes last, so it is still in place while the world is taken down.
    m_log.reset();
}

// A campaign on a data folder with progress goes on from it: a level whose normal enemy star is
// earned (on a boss level: its boss star) was won before.
void CampaignSession::MarkLevelsWonInTheSave() {
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    const LevelManager* session = LevelManager::InstanceOrNull();
    if (!data || !session) return;
    // The three lists can differ in length, for example when the save knows fewer levels than the
    // game, so the loop stops at the shortest.
    for (size_t i = 0; i < m_won.size() && i < data->levelData.size() && i < session->levels.size(); ++i) {
        const Level* level = session->levels[i].get();
        const PersistentLevelData& saved = data->levelData[i];
        if (level && (level->bossMode ? saved.starsEarned[0] : saved.enemyStarEarned)) {
            m_won[i] = true;
            ++m_report.levelsWon;
        }
    }
}

// The soak's starting save: a player who has every star of every level in normal and hard1 and has
// bought every level's free play, so every level and every mode's button is open. Written before the first frame, so the loading
// scene already takes the player to the map.
void CampaignSession::OpenEveryLevel() {
    PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (!data) return;
    for (PersistentLevelData& level : data->levelData) {
        level.unlocked = true;
        level.freeplay = true;
        level.starsEarned.fill(true);
        level.starsEarnedHM1.fill(true);
        level.enemyStarEarned = level.enemyStarEarnedHM1 = true;
    }
    data->Save();
}

// The captured lines are counted and dropped now and then, so a long soak does not keep them all.
void CampaignSession::CountErrors() {
    for (const engine::LogLine& line : m_log->lines())
        if (line.level == engine::LogLevel::Error) {
            // Keeps the text of the first error of the whole run; later ones are just counted.
            if (m_firstError.empty()) m_firstError = line.text;
            ++m_errorLines;
        }
    // Clearing also prevents double counting, since Report() adds the errors still held in the
    // capture to m_errorLines.
    m_log->Clear();
}

void CampaignSession::Stop(std::string reason) {
    // The first reason stays: a later call changes neither the flag nor the text.
    if (m_over) return;
    m_over = true;
    m_report.stop = std::move(reason);
}

// Notices scene changes first, then lets a pilot act, ticks the world and last looks for plays
// that must be cut short. Returns false once the run is over.
bool CampaignSession::Frame() {
    if (m_over) return false;
    if (m_settings.maxFrames >= 0 && m_frames >= m_settings.maxFrames) {
        // Books the play that is under way as it stands, so it still appears in the report.
        if (m_inLevel) LeaveLevel();
        Stop(fmt::format("the frame limit ({}) was reached", m_settings.maxFrames));
        return false;
    }
    const bool inLevel = PlayingALevel(*m_world);
    const bool onMap = m_world->activeScene().name() == kMapScene;
    // The flags hold what the previous frames saw and the locals what is true now, so a difference
    // marks the moment of a change. A level's scene that simply stays active starts no new play.
    if (m_inLevel && !inLevel) LeaveLevel();
    if (!m_inLevel && inLevel) EnterLevel();
    if (onMap && !m_onMap) EnterMap();
    m_onMap = onMap;
    if (m_over) return false;

    if (m_inLevel && m_autopilot) m_autopilot->Step(*m_world);
    // The plan is made once the map has shown itself (its buttons record which levels are open).
    if (m_onMap && m_planPending && m_mapFrames >= kMapSettleFrames) {
        m_planPending = false;
        MapPlan plan;
        // ChooseNext() has already recorded the reason for stopping when it returns false.
        if (!ChooseNext(plan)) return false;
        m_mapPilot.Plan(plan);
    }
    if (m_onMap && !m_planPending) {
        // Remembered before the step, so the seed is set once, in the step that starts the level
        // and not in later frames on the map. It happens ahead of the tick, so what that tick
        // draws already comes from the new stream.
        const bool wasStarted = m_mapPilot.started();
        m_mapPilot.Step(*m_world);
        if (!m_mapPilot.failure().empty()) {
            Stop("on the map: " + m_mapPilot.failure());
            return false;
        }
        // The mode's button was pressed: the level's random stream starts from its seed.
        if (!wasStarted && m_mapPilot.started()) engine::Random::InitState(m_levelSeed);
    }
    // Counts every frame since arriving on the map, the settling frames and purchases included, so
    // a map pilot that gets nowhere cannot run forever.
    if (m_onMap && ++m_mapFrames > m_settings.maxMapFrames) {
        Stop(fmt::format("no level was started from the map within {} frames", m_settings.maxMapFrames));
        return false;
    }
    m_world->Tick(m_options.frameTime);
    ++m_frames;
    if (m_frames % 600 == 0) CountErrors();

    if (m_inLevel && LevelDataClass::levelMode() == LevelModeEnum::free) {
        // The count starts over as soon as the autopilot has a target; a missing autopilot counts
        // as idle.
        m_idleFrames = m_autopilot && m_autopilot->hasTarget() ? 0 : m_idleFrames + 1;
        const bool idle = static_cast<double>(m_idleFrames) * m_options.frameTime >= Autopilot::kFreePlayIdleSeconds;
        if (idle || m_world->time().gameTime - m_levelStartGameTime >= m_settings.freePlaySeconds) {
            // Must precede the restart: LeaveLevel() reads the result from the world that
            // RestartGame() destroys.
            LeaveLevel();
            RestartGame();
            // RestartGame() may itself have stopped the run when the game did not come up again.
            return !m_over;
        }
    }
    // A level that does not end: the player gives up, closes the game and starts it again.
    if (m_inLevel && !m_levelEnded && m_world->time().gameTime - m_levelStartGameTime > m_settings.maxLevelSeconds) {
        LeaveLevel();
        RestartGame();
        return !m_over;
    }
    return true;
}

void CampaignSession::EnterLevel() {
    m_inLevel = true;
    m_levelEnded = false;
    m_idleFrames = 0;
    m_levelStartFrame = m_frames;
    m_levelStartGameTime = m_world->time().gameTime;
    m_levelStartWall = Autopilot::WallNow();
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    m_levelStartRads = data ? data->coinCount : 0;
    // A fresh pilot per level: what it knew of the last city means nothing here.
    AutopilotSettings pilot = AutopilotSettingsFrom(m_options);
    // Overrides the command line's choice: the next play is planned on the map, so each level has
    // to lead back there.
    pilot.levelEnd = LevelEndChoice::Map;
    m_autopilot = std::make_unique<Autopilot>(*m_input, pilot);
}

void CampaignSession::LeaveLevel() {
    m_inLevel = false;
    AutoplayReport result = m_levelResult;
    // Without a level-end window the stored result belongs to an earlier play or is empty, so the
    // level is measured now and its outcome stays "unfinished".
    if (!m_levelEnded) {
        result = LevelResultNow(*m_world, true, m_levelStartRads);
        result.frames = m_frames - m_levelStartFrame;
        result.simSeconds = m_world->time().gameTime - m_levelStartGameTime;
    }
    result.seed = m_levelSeed;
    result.wallSeconds = Autopilot::WallNow() - m_levelStartWall;
    // The counters live in the autopilot, so they are copied before it is destroyed on the next
    // line.
    if (m_autopilot) result.autopilot = m_autopilot->counters();
    m_autopilot.reset();
    m_levelEnded = false;

    // The report counts levels from 1 and uses 0 for none; 0 becomes -1 here and fails the range
    // check, so such a play is listed as attempt 1 without touching the tables.
    const int index = result.level - 1;
    int attempt = 1;
    if (index >= 0 && index < m_report.levelCount) {
        // Counts each play of the level, replays for rads included. Those replays do not use up
        // the limit that matters, as ChooseNext() skips levels already won.
        attempt = ++m_tries[static_cast<size_t>(index)];
        if (result.outcome == "won" && !m_won[static_cast<size_t>(index)]) {
            m_won[static_cast<size_t>(index)] = true;
            ++m_report.levelsWon;
        }
        // Reaching the last level does not depend on winning it.
        if (index == m_report.levelCount - 1) m_report.lastLevelReached = true;
    }
    m_report.levels.push_back(result);
    m_report.attempts.push_back(attempt);
    if (m_settings.onLevel) m_settings.onLevel(result, attempt);
}

void CampaignSession::EnterMap() {
    m_mapFrames = 0;
    m_planPending = true;
}

bool CampaignSession::ChooseNext(MapPlan& plan) {
    if (m_settings.soak) {
        if (m_nextStep >= m_plan.size()) {
            // In a soak this flag means that the whole plan was played, whatever the outcomes
            // were.
            m_report.allWon = true;
            Stop(fmt::format("all {} planned levels played", m_plan.size()));
            return false;
        }
        const CampaignStep step = m_plan[m_nextStep++];
        plan = {.level = step.level, .mode = step.mode, .shop = false};
        m_levelSeed = step.seed;
        return true;
    }
    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (std::all_of(m_won.begin(), m_won.end(), [](bool won) { return won; })) {
        m_report.allWon = true;
        Stop("every level won");
        return false;
    }
    for (int i = 0; i < m_report.levelCount; ++i) {
        const auto at = static_cast<size_t>(i);
        // Levels are taken in order; one that has used up its attempts is passed over, so a level
        // that cannot be won does not block those after it.
        if (m_won[at] || m_tries[at] >= m_settings.maxAttempts) continue;
        const bool open = data && at < data->levelData.size() && data->levelData[at].unlocked;
        if (open) {
            plan = {.level = i, .mode = LevelModeEnum::normal, .shop = m_settings.shop};
            return true;
        }
        // Locked: bought open in the locked-level window when the rads pay for it; until then the
        // last level won is played again for its rads, and nothing else is bought.
        const LevelManager* session = LevelManager::InstanceOrNull();
        const Level* level = session && at < session->levels.size() ? session->levels[at].get() : nullptr;
        // With a cost of 500, a balance of 520 plans the purchase, while 320 falls through to a
        // replay of an earlier level.
        if (data && level && data->coinCount >= level->unlockCost) {
            plan = {.level = i, .mode = LevelModeEnum::normal, .shop = false, .unlock = true};
            return true;
        }
        int replay = -1;
        // The loop keeps overwriting the value, so it ends with the highest won level below the
        // locked one, or -1 if there is none.
        for (int j = 0; j < i; ++j)
            if (m_won[static_cast<size_t>(j)]) replay = j;
        if (replay < 0 || m_replays[at] >= m_settings.maxReplays) {
            Stop(fmt::format("level {} is not open ({} stars, {} rads of {})", i + 1, data ? data->GetStarsCount() : 0,
                             data ? data->coinCount : 0, level ? level->unlockCost : 0));
            return false;
        }
        // Counted for the locked level, not for the one replayed, so maxReplays limits how often
        // rads are gathered for one unlocking. When the map is next entered the choice is made
        // anew and comes back to this level if it is still locked.
        ++m_replays[at];
        plan = {.level = replay, .mode = LevelModeEnum::normal, .shop = false};
        return true;
    }
    // Reached when the loop found no level to play: those not won have used up their attempts.
    Stop(fmt::format("every level not won was tried {} times", m_settings.maxAttempts));
    return false;
}

CampaignReport CampaignSession::Report() const {
    CampaignReport r = m_report;
    r.map = m_mapPilot.counters();
    r.frames = m_frames;
    r.simSeconds = m_simSecondsBefore + m_world->time().gameTime;
    r.restarts = m_restarts;
    r.wallSeconds = Autopilot::WallNow() - m_wallStart;
    r.peakRssKb = PeakRssKb();
    if (const PersistentDataManager* data = PersistentDataManager::InstanceOrNull()) {
        r.rads = data->coinCount;
        r.totalStars = data->GetStarsCount();
    }
    r.errorLines = m_errorLines;
    r.firstError = m_firstError;
    // Adds the lines not yet collected by CountErrors() to the copy and leaves the capture alone,
    // so calling Report() repeatedly does not count an error twice.
    for (const engine::LogLine& line : m_log->lines())
        if (line.level == engine::LogLevel::Error) {
            if (r.firstError.empty()) r.firstError = line.text;
            ++r.errorLines;
        }
    if (r.stop.empty()) r.stop = "still running";
    return r;
}

// ---- Temporary data folders ----

bool CampaignFolderLock::Take(const std::string& folder) {
    // Drops a lock held from before, so the object owns at most one descriptor.
    Release();
    // Creates the file if needed, readable and writable by its owner alone. O_NOFOLLOW makes the
    // call fail on a symbolic link, and O_CLOEXEC keeps a started program from inheriting the
    // descriptor and with it the lock.
    m_fd = ::open((folder + "/" + std::string(kCampaignOwnerFile)).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // LOCK_NB makes the attempt return at once when another process holds the lock, instead of
    // waiting for that run to finish.
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
    Release();
    return false;
}

void CampaignFolderLock::Release() {
    // Closing the descriptor frees the lock; the file itself stays. Setting -1 afterwards makes a
    // second call do nothing.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int RemoveAbandonedCampaignFolders(const std::string& parent) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    // Errors are collected in `ec` instead of thrown: a parent that cannot be read, or a failed
    // step, ends the search with the count so far.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // is_directory follows symbolic links, so a link to a directory needs its own check to be
        // skipped.
        if (!name.starts_with(kCampaignFolderPrefix) || !it->is_directory(typeError) || it->is_symlink(typeError)) continue;
        // Only a folder whose owner lock nobody holds: its run is gone (a kill leaves the lock free).
        // A folder without the lock file may be a run between making it and locking it: left alone.
        const int fd = ::open((it->path() / kCampaignOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // If the lock is obtained it is kept until the descriptor is closed, so it covers the
        // whole removal.
        const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned) {
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
            // A folder that could be removed just partly is not counted.
            if (!removeError) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

// ---- The program's run ----

CampaignRunResult RunCampaign(const engine::LaunchOptions& options, const std::function<void(const std::string&)>& print,
                              const std::function<void(CampaignSettings&)>& adjust) {
    namespace fs = std::filesystem;
    CampaignRunResult result;
    engine::LaunchOptions run = options;
    run.headless = true;
    // A campaign starts from a fresh data folder: a temporary one unless the caller named one. Its
    // owner lock is held for the run; the folders of runs that were killed are removed here.
    std::string temporary;
    CampaignFolderLock lock;
    // A folder named by the caller is used as it is: it is neither locked here nor removed at the
    // end.
    if (run.dataDir.empty()) {
        RemoveAbandonedCampaignFolders(fs::temp_directory_path().string());
        // mkdtemp replaces the six X in place with a unique ending, so afterwards `pattern` holds
        // the real path.
        std::string pattern = (fs::temp_directory_path() / std::string(kCampaignFolderPrefix).append("XXXXXX")).string();
        if (!::mkdtemp(pattern.data()) || !lock.Take(pattern)) {
            engine::Log::Error("No temporary data folder could be made for the campaign");
            result.exitCode = 1;
            return result;
        }
        // A non-empty `temporary` is also the sign for the end of the run that this folder is to
        // be deleted.
        temporary = run.dataDir = pattern;
    }
    CampaignSettings settings;
    settings.soak = options.soak;
    settings.maxAttempts = options.attempts;
    settings.maxFrames = options.frames;
    settings.maxLevelSeconds = options.maxSeconds;
    settings.soakLevels = options.soakLevels;
    if (options.soak) {
        settings.soakSeeds.clear();
        // Consecutive seeds from the given one: seed 5 with 3 soak seeds gives 5, 6 and 7.
        for (uint64_t i = 0; i < static_cast<uint64_t>(options.soakSeeds); ++i) settings.soakSeeds.push_back(options.seed + i);
    }
    int play = 0;
    // Joins two JSON objects as text: the level's line loses its opening brace and follows the new
    // fields, giving {"play":3,"attempt":1,"level":... The log line uses play + 1 because the
    // counter is raised in the print after it.
    settings.onLevel = [&print, &play](const AutoplayReport& level, int attempt) {
        engine::Log::Info(fmt::format("Campaign: play {}, attempt {}: {}", play + 1, attempt, level.Readable()));
        // The level's line as --autoplay prints it, led by its place in the run.
        print(fmt::format("{{\"play\":{},\"attempt\":{},{}", ++play, attempt, level.Json().substr(1)));
    };
    // Called after the settings above are filled in, so the caller can override each of them,
    // onLevel included.
    if (adjust) adjust(settings);
    bool saved = false;
    bool reloads = false;
    {
        // The inner block ends the session, and with it the world and the log capture, before the
        // errors below are logged and the temporary folder is deleted.
        CampaignSession session(run, std::move(settings));
        while (session.Frame()) {
        }
        // The end of the run is the program quitting normally: the progress is saved.
        PersistentDataManager::OnApplicationQuit();
        const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
        saved = data && data->saveRefusal().empty() && data->failedSaves() == 0 && !data->dataFolder().empty();
        // What the next start would read: the state file as it is on disk.
        std::string text;
        SavedState onDisk;
        // The file must be readable within the size limit, parse as a state, and agree with memory
        // on the rads and on the data of the levels. The comparison has to happen while the run's
        // data is still there.
        reloads = engine::ReadWholeFile(StateFilePath(run.dataDir), text, kStateFileMaxBytes) == engine::ReadFileStatus::Ok &&
                  ReadSavedState(text, onDisk) && data && onDisk.coinCount == data->coinCount &&
                  onDisk.levelData == data->levelData;
        result.report = session.Report();
        if (!session.started()) result.exitCode = 1;
    }
    print(result.report.Json());
    print("Campaign: " + result.report.Readable());
    // A failed save is reported alone, since a state file that does not match is then to be
    // expected.
    if (!saved) {
        engine::Log::Error("The campaign's progress could not be saved");
        result.exitCode = 1;
    } else if (!reloads) {
        engine::Log::Error("The campaign's state file does not load back as it was saved");
        result.exitCode = 1;
    }
    // One logged error is enough to fail the run. An incomplete plan fails a soak, while a
    // campaign that did not win every level can still exit with 0.
    if (result.report.errorLines > 0 || (options.soak && !result.report.allWon)) result.exitCode = 1;
    if (!temporary.empty()) {
        std::error_code ec;
        fs::remove_all(temporary, ec);
    }
    // Released after the removal, so the clean-up of another run finds the lock held for as long
    // as the folder is being deleted.
    lock.Release();
    return result;
}
