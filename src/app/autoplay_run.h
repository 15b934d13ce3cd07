#pragma once
// One level played by the autopilot, as `stompville --autoplay` runs it: the game started as usual
// with --level (default 1) and --mode, a scripted input backend the autopilot drives, and a record
// of the level's result taken when its level-end window opens.
#include <cstdint>
#include <memory>
#include <string>

#include "app/autopilot.h"
#include "platform/app/launch_options.h"
#include "platform/scene/event.h"

namespace engine {
class ScriptedInput;
class World;
} // namespace engine

// The result of an autoplayed level. Everything but wallSeconds and peakRssKb repeats exactly for
// the same level, mode and seed.
struct AutoplayReport {
    int level = 0; // 1-based
    std::string mode;
    uint64_t seed = 0;
    std::string monster;
    std::string outcome = "unfinished"; // "won", "lost", "unfinished" (no level-end window)
    std::string endSource;              // the level-end window's source: "Timer", "DoDamage Boss", "DoDamage Player"
    bool allTasksDone = false;
    struct Task {
        std::string type;
        int count = 0;  // achieved
        int target = 0; // asked for in this mode
    };
    std::vector<Task> tasks;
    int enemiesDestroyed = 0;
    int enemiesCount = 0;
    int stars = 0; // the stars this result books: tasks met, and the enemies task off boss levels
    int rads = 0;  // rads gained since the level began (pick-ups, rewards paid by the win window)
    double healthLeft = 0.0; // the player's monster's health at the end, a share of its full health
    int64_t frames = 0;
    double simSeconds = 0.0;
    double tasksDoneSeconds = -1.0; // game time when the level's last task was done; -1 while one is open
    double wallSeconds = 0.0;
    long peakRssKb = 0;
    std::string stateHash; // every object's pose and the level's counters at the end, hex
    AutopilotCounters autopilot;
    bool levelStarted = false;
    std::string failure; // why the level could not be played (its scene missing or broken); "" otherwise

    // One line of JSON with the keys above.
    std::string Json() const;
    // One line for people: "Level 1 (normal, seed 1): won by Timer after 71.3 s ...".
    std::string Readable() const;
};

// A level played frame by frame (benchmarks time Frame()). The constructor configures the game
// (ConfigureGame) and starts it (StartGame) in its own world.
class AutoplaySession {
public:
    explicit AutoplaySession(const engine::LaunchOptions& options);
    ~AutoplaySession();
    AutoplaySession(const AutoplaySession&) = delete;
    AutoplaySession& operator=(const AutoplaySession&) = delete;

    // One autopilot step and one frame; false (nothing run) once the run is over: the level-end
    // window answered, the free play finished, or the frame or game-time limit reached.
    bool Frame();
    bool started() const { return m_started; }
    // --level names no level of the game: a command-line error (exit 2), nothing was played.
    const std::string& levelError() const { return m_levelError; }
    engine::World& world() { return *m_world; }
    // Wall seconds of the last frame's world tick alone (the autopilot's own step excluded).
    double lastTickSeconds() const { return m_lastTickSeconds; }
    // The result so far; final once Frame() returned false.
    AutoplayReport Report() const;

private:
    void NoteLevelEnd(const std::string& source, bool won);
    // Notes the game time at which the level's last task was done, once.
    void NoteTasksDone();
    bool InLevel() const;

    engine::LaunchOptions m_options;
    std::unique_ptr<engine::World> m_world;
    engine::ScriptedInput* m_input = nullptr;
    std::unique_ptr<Autopilot> m_autopilot;
    bool m_started = false;
    int64_t m_frames = 0;
    double m_tasksDoneSeconds = -1.0;
    int64_t m_maxFrames = 0;
    double m_wallStart = 0.0;
    double m_wallSeconds = 0.0;
    double m_lastTickSeconds = 0.0;
    bool m_over = false;
    std::string m_levelError;
    std::string m_failure;
    int m_framesAfterAnswer = 0;
    int64_t m_idleFrames = 0; // free play: frames with nothing left to break

    // Taken when the level scene is first seen, and when its level-end window opens.
    bool m_levelStarted = false;
    int m_radsAtStart = 0;
    bool m_ended = false;
    AutoplayReport m_atEnd;
    engine::Connection m_levelEnded;
};

// The autopilot's answers as the command line chose them.
AutopilotSettings AutopilotSettingsFrom(const engine::LaunchOptions& options);
// Whether the world's active scene is the current level's (the autopilot plays only there).
bool PlayingALevel(engine::World& world);

// The level's result as the world shows it now: tasks, counters, stars, the rads gained since
// `radsAtStart`, the peak memory and the state hash. The caller fills in its own run's numbers
// (seed, frames, seconds, outcome, the autopilot's counters).
AutoplayReport LevelResultNow(const engine::World& world, bool levelStarted, int radsAtStart);
// The process's peak resident memory in kilobytes.
long PeakRssKb();

// The program's --autoplay without a display: plays to the end, then saves as a quit does.
// The exit status is 1 when the level never started (its scene could not be loaded: the reason is
// in the report's failure) or the progress could not be saved, 2 when --level names no level (the
// reason in commandLineError, no report). The report's rads are those that reached the state file.
struct AutoplayRunResult {
    int exitCode = 0;
    std::string commandLineError;
    AutoplayReport report;
};
AutoplayRunResult RunAutoplay(const engine::LaunchOptions& options);
