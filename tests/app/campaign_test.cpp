// Many levels back to back in one process through the map and the loading scene, as the campaign and
// the soak play them: the state file carries over, and afterwards it loads and no error was logged.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/shipped_levels.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/campaign_run.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "platform/io/files.h"
#include "platform/log/log.h"

namespace {
using Json = nlohmann::json;

using test_support::FreshFolder;
using test_support::kSanitized;

engine::LaunchOptions ManyLevels(const std::filesystem::path& dir) {
    engine::LaunchOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 1;
    o.dataDir = dir.string();
    return o;
}

SavedState OnDisk(const std::filesystem::path& dir) {
    std::string text;
    SavedState saved;
    EXPECT_EQ(engine::ReadWholeFile(StateFilePath(dir.string()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
    EXPECT_TRUE(ReadSavedState(text, saved)) << text.substr(0, 200);
    return saved;
}
} // namespace

// A save with the first level won and the second open: the loading scene goes to the map, where the
// campaign buys an upgrade on the upgrade screen and starts the second level from its button and
// the play window. Given up after a while (the suite runs under the sanitizers too), the level is
// left by closing and starting the game: the new start reads what the map bought.
TEST(Campaign, GoesOnFromTheSaveThroughTheMapAndTheSaveCarriesOver) {
    const std::filesystem::path dir = FreshFolder("stomp_campaign_resume");
    std::filesystem::create_directories(dir);
    SavedState start;
    ASSERT_GE(test_support::ShippedLevels().size(), 2u);
    start.levelData.resize(test_support::ShippedLevels().size()); // a state file holds every level of the game
    start.levelData[0].unlocked = start.levelData[1].unlocked = true;
    start.levelData[0].starsEarned = {true, true, true, false, false};
    start.levelData[0].enemyStarEarned = true;
    start.persistentMonsterData.resize(1);
    start.persistentMonsterData[0] = {true, true};
    start.coinCount = 3000;
    ASSERT_TRUE(engine::WriteFileAtomic(StateFilePath(dir.string()), WriteSavedState(start)));

    const std::string out = test_support::RunInChild([&] {
        engine::LaunchOptions options = ManyLevels(dir);
        options.campaign = true;
        CampaignSettings settings;
        settings.maxLevelSeconds = 15.0;
        CampaignSession session(options, settings);
        while (session.Frame() && session.Report().levels.empty()) {
        }
        const CampaignReport report = session.Report();
        Json result;
        result["levels"] = Json::array();
        for (const AutoplayReport& level : report.levels) result["levels"].push_back(Json::parse(level.Json()));
        result["levelsWon"] = report.levelsWon;
        result["upgradesBought"] = report.map.upgradesBought;
        result["levelsStarted"] = report.map.levelsStarted;
        result["restarts"] = report.restarts;
        result["errorLines"] = report.errorLines;
        result["firstError"] = report.firstError;
        // Read by the game started again.
        const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
        result["rads"] = data ? data->coinCount : -1;
        result["hpLevel"] = data ? data->gorlaxStats.hpLevel + data->gorlaxStats.damageLevel + data->gorlaxStats.speedLevel +
                                       data->gorlaxStats.turnSpeedLevel + data->gorlaxStats.rageLevel +
                                       data->gorlaxStats.timerLevel + data->gorlaxStats.magnetLevel +
                                       data->gorlaxStats.hpRefillLevel
                                 : -1;
        return result.dump();
    });
    const Json result = Json::parse(out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << out;
    EXPECT_EQ(result["levelsWon"], 1); // the first level, from the save
    ASSERT_EQ(result["levels"].size(), 1u) << out;
    EXPECT_EQ(result["levels"][0]["level"], 2);
    EXPECT_EQ(result["levels"][0]["mode"], "normal");
    EXPECT_EQ(result["levels"][0]["outcome"], "unfinished");
    EXPECT_EQ(result["levelsStarted"], 1);
    EXPECT_GE(result["upgradesBought"].get<int>(), 1);
    EXPECT_EQ(result["restarts"], 1);
    EXPECT_EQ(result["errorLines"], 0) << result["firstError"];
    EXPECT_GT(result["hpLevel"].get<int>(), 0);
    EXPECT_LT(result["rads"].get<int>(), 3000);

    const SavedState saved = OnDisk(dir);
    EXPECT_EQ(saved.coinCount, result["rads"].get<int>());
    std::filesystem::remove_all(dir);
}

// The soak's short form: the first and the last level of the list in every mode, at most two minutes
// of game time each (15 s under the sanitizers), in one process, through the map and (to leave free play or a level past its
// time) a restart at the loading scene. No error line, every planned level
// played, and the state file loads afterwards. `--autoplay --soak` runs every level for three seeds.
TEST(Soak, FirstAndLastLevelInEveryModeBackToBackThroughTheMap) {
    const std::filesystem::path dir = FreshFolder("stomp_soak_short");
    const std::string out = test_support::RunInChild([&] {
        engine::LaunchOptions options = ManyLevels(dir);
        options.soak = true;
        std::vector<std::string> lines;
        const CampaignRunResult run = RunCampaign(
            options, [&lines](const std::string& line) { lines.push_back(line); },
            [](CampaignSettings& settings) {
                settings.soakSeeds = {7};
                settings.soakLevelIndices = {0, -1}; // the first and the last of the list
                // Short: the suite also runs under the sanitizers, where a frame costs tens of times more.
                settings.freePlaySeconds = kSanitized ? 8.0 : 20.0;
                settings.maxLevelSeconds = kSanitized ? 15.0 : 120.0;
            });
        Json result;
        result["exit"] = run.exitCode;
        result["levels"] = Json::array();
        for (const AutoplayReport& level : run.report.levels) result["levels"].push_back({level.level, level.mode});
        result["levelCount"] = run.report.levelCount;
        result["restarts"] = run.report.restarts;
        result["stop"] = run.report.stop;
        result["firstError"] = run.report.firstError;
        result["lines"] = lines.size();
        return result.dump();
    });
    const Json result = Json::parse(out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << out;
    EXPECT_EQ(result["exit"], 0) << result["stop"] << " / " << result["firstError"];
    const int last = result["levelCount"].get<int>();
    Json expected = Json::array();
    for (int level : {1, last})
        for (const char* mode : {"normal", "free", "hard1", "hard2"}) expected.push_back({level, mode});
    EXPECT_EQ(result["levels"], expected);
    EXPECT_GE(result["restarts"].get<int>(), 2); // free play (and a level past its time) is left by starting again
    EXPECT_EQ(result["lines"], expected.size() + 2); // one per level, the summary and its readable line
    OnDisk(dir);
    std::filesystem::remove_all(dir);
}

// A campaign killed in its temporary folder leaves it behind; the next campaign removes it, and only
// it: a folder whose run still holds its lock, or one not locked yet, is left alone.
TEST(Campaign, TheNextCampaignRemovesTheFoldersOfKilledOnes) {
    const std::filesystem::path parent = FreshFolder("stomp_campaign_folders");
    std::filesystem::create_directories(parent);
    auto runIn = [&](const std::string& name, int* pipeToKeepAlive) {
        const std::filesystem::path folder = parent / (std::string(kCampaignFolderPrefix) + name);
        std::filesystem::create_directories(folder);
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            CampaignFolderLock lock;
            const char ok = lock.Take(folder.string()) ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            if (pipeToKeepAlive) {
                char byte;
                if (read(pipeToKeepAlive[0], &byte, 1) < 0) _exit(1);
            }
            pause(); // killed
        }
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        close(ready[0]);
        close(ready[1]);
        return child;
    };
    const pid_t killed = runIn("killed", nullptr);
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    const pid_t running = runIn("running", hold);
    std::filesystem::create_directories(parent / (std::string(kCampaignFolderPrefix) + "starting"));

    EXPECT_EQ(RemoveAbandonedCampaignFolders(parent.string()), 1);
    EXPECT_FALSE(std::filesystem::exists(parent / (std::string(kCampaignFolderPrefix) + "killed")));
    EXPECT_TRUE(std::filesystem::exists(parent / (std::string(kCampaignFolderPrefix) + "running")));
    EXPECT_TRUE(std::filesystem::exists(parent / (std::string(kCampaignFolderPrefix) + "starting")));
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    close(hold[0]);
    close(hold[1]);
    std::filesystem::remove_all(parent);
}
