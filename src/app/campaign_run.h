#pragma once
// Many levels played back to back in one process, the way a player goes through the game: the
// loading scene, the map (its level buttons, the play window, the upgrade, monster and shop
// screens), the level, its level-end window and back to the map. The saved state is the real
// state file and carries over from level to level.
//
// Two uses:
//   - the campaign (`--autoplay --campaign`): from a fresh data folder, the first level not yet
//     won, in normal mode, until every level is won or a limit is hit; upgrades, monsters and rage
//     packs are bought when the rads pay for them;
//   - the soak (`--autoplay --soak`, and the tests): a fixed list of levels, modes and seeds, from a
//     save in which every level and mode is open.
// Levels come from the level list of the game's data; nothing here knows how many there are.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/autopilot.h"
#include "app/autoplay_run.h"
#include "core/game_enums.h"
#include "platform/app/launch_options.h"
#include "platform/log/log.h"
#include "platform/scene/event.h"

namespace engine {
class World;
}

// One entry of a soak: a level (index in the level list), a mode and the seed the random stream
// is set to when the level's mode button is pressed.
struct CampaignStep {
    int level = 0;
    LevelModeEnum mode = LevelModeEnum::normal;
    uint64_t seed = 1;
};

struct CampaignSettings {
    // The soak: every level (or the first soakLevels, 0: all) in each of soakModes, for each seed,
    // from a save in which every level and mode is open. Otherwise the campaign.
    bool soak = false;
    std::vector<uint64_t> soakSeeds{1, 2, 3};
    int soakLevels = 0;
    std::vector<int> soakLevelIndices; // when given: these levels instead (indices; -1 is the last)
    std::vector<LevelModeEnum> soakModes{LevelModeEnum::normal, LevelModeEnum::free, LevelModeEnum::hard1,
                                         LevelModeEnum::hard2};
    int maxAttempts = 3;            // campaign: tries of one level before it is passed over
    int maxReplays = 6;             // campaign: won levels replayed for rads to buy one locked level
    int64_t maxFrames = -1;         // frames of the whole run (-1: no limit)
    // Game seconds in one level before the player gives up on it: the game is closed and started
    // again (the level counts as played, unfinished).
    double maxLevelSeconds = 1500.0;
    int64_t maxMapFrames = 3600;    // frames of one visit of the map before the run stops
    // Free play has no end of its own and no button that leaves it: once nothing is left to break
    // for a few seconds, or after this much game time, the player closes the game and starts it
    // again (the quit save, a new start at the loading scene, which goes to the map).
    double freePlaySeconds = 120.0;
    bool shop = true;               // buy upgrades, monsters and rage packs on the map
    // Called with each level's result and the campaign's try of that level, as soon as it is left.
    std::function<void(const AutoplayReport&, int attempt)> onLevel;
};

struct CampaignReport {
    std::vector<AutoplayReport> levels; // every level played, in order (each with its attempt)
    std::vector<int> attempts;          // parallel to levels: the campaign's try of that level
    int levelCount = 0;                 // levels in the game's level list
    int levelsWon = 0;                  // distinct levels won
    bool allWon = false;                // campaign: every level won; soak: every planned level ended
    bool lastLevelReached = false;      // the last level of the list was played
    std::string stop;                   // why the run ended
    MapPilotCounters map;
    int64_t frames = 0;
    double simSeconds = 0.0;
    double wallSeconds = 0.0;
    int rads = 0;       // the saved rads at the end
    int totalStars = 0; // the saved stars at the end
    long peakRssKb = 0;
    int restarts = 0;   // the game closed and started again (to leave free play)
    int errorLines = 0; // error lines logged during the run
    std::string firstError;

    // One line of JSON: {"summary": {...}} with the fields above but the level list.
    std::string Json() const;
    // One line for people.
    std::string Readable() const;
};

// The soak's plan for a level list of `levelCount` levels: for each seed, each level in each mode.
// Its steps are worked out as they are played, so a long soak never holds a list of them all.
class SoakPlan {
public:
    SoakPlan() = default;
    SoakPlan(int levelCount, const CampaignSettings& settings);
    uint64_t size() const { return m_seeds.size() * m_levels.size() * m_modes.size(); }
    CampaignStep operator[](uint64_t step) const; // step < size()

private:
    std::vector<uint64_t> m_seeds;
    std::vector<int> m_levels;
    std::vector<LevelModeEnum> m_modes;
};

class CampaignSession {
public:
    // Configures the game and starts it in its own world from options.dataDir (which the caller
    // makes fresh for a campaign).
    CampaignSession(const engine::LaunchOptions& options, CampaignSettings settings);
    ~CampaignSession();
    CampaignSession(const CampaignSession&) = delete;
    CampaignSession& operator=(const CampaignSession&) = delete;

    // One pilot step and one frame; false once the run is over.
    bool Frame();
    bool started() const { return m_started; }
    engine::World& world() { return *m_world; }
    CampaignReport Report() const;

private:
    void StartWorld();
    void RestartGame();
    void OpenEveryLevel();
    void MarkLevelsWonInTheSave();
    void EnterLevel();
    void LeaveLevel();
    void EnterMap();
    bool ChooseNext(MapPlan& plan);
    void Stop(std::string reason);
    void CountErrors();

    engine::LaunchOptions m_options;
    CampaignSettings m_settings;
    std::unique_ptr<engine::LogCapture> m_log;
    int m_errorLines = 0;
    std::string m_firstError;
    std::unique_ptr<engine::World> m_world;
    engine::ScriptedInput* m_input = nullptr;
    std::unique_ptr<Autopilot> m_autopilot;
    MapPilot m_mapPilot;
    bool m_started = false;
    bool m_over = false;
    int64_t m_frames = 0;
    double m_wallStart = 0.0;
    CampaignReport m_report;
    std::vector<bool> m_won;
    std::vector<int> m_tries;
    std::vector<int> m_replays; // per locked level: replays played to earn its price
    SoakPlan m_plan;         // soak: the levels to play, in order
    uint64_t m_nextStep = 0; // soak: the plan's next entry

    // The level being played.
    bool m_inLevel = false;
    bool m_onMap = false;
    int64_t m_mapFrames = 0;
    bool m_planPending = false;
    int64_t m_levelStartFrame = 0;
    int64_t m_idleFrames = 0; // free play: frames with nothing left to break
    int m_restarts = 0;
    double m_simSecondsBefore = 0.0; // game time of the worlds before a restart
    double m_levelStartGameTime = 0.0;
    double m_levelStartWall = 0.0;
    int m_levelStartRads = 0;
    uint64_t m_levelSeed = 0;
    bool m_levelEnded = false;
    AutoplayReport m_levelResult;
    engine::Connection m_levelEndShown;
};

// The program's --autoplay --campaign / --soak without a display: the run, the quit save, then a
// check that the state file loads. `print` gets each output line (one per level, then the summary
// JSON and the readable summary). Exit status 1 when the game did not start, the progress was not
// saved, the state file does not load, an error was logged, or (soak) a planned level was not played.
struct CampaignRunResult {
    int exitCode = 0;
    CampaignReport report;
};
// `adjust` may change the settings made from the options before the run (the tests' short forms).
CampaignRunResult RunCampaign(const engine::LaunchOptions& options, const std::function<void(const std::string&)>& print,
                              const std::function<void(CampaignSettings&)>& adjust = {});


// A campaign without --data-dir plays in a temporary folder "stompville-campaign-XXXXXX" and holds an
// exclusive lock on its file ".owner" for the run. A run that is killed cannot remove its folder, but
// the lock dies with it: the next campaign removes every such folder whose lock it can take.
inline constexpr std::string_view kCampaignFolderPrefix = "stompville-campaign-";
inline constexpr std::string_view kCampaignOwnerFile = ".owner";
class CampaignFolderLock {
public:
    CampaignFolderLock() = default;
    ~CampaignFolderLock() { Release(); }
    CampaignFolderLock(const CampaignFolderLock&) = delete;
    CampaignFolderLock& operator=(const CampaignFolderLock&) = delete;
    bool Take(const std::string& folder);
    void Release();

private:
    int m_fd = -1;
};
// Removes the abandoned campaign folders in `parent`; returns how many.
int RemoveAbandonedCampaignFolders(const std::string& parent);
