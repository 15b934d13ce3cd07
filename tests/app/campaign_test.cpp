// Many levels back to back in one process through the map and the loading scene, as the campaign and
// the soak play them: the state file carries over, and afterwards it loads and no error was logged.
#include <gtest/gtest.h>

#include "support/child_process.h"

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

std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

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

// From a fresh folder the loading scene starts the first level by itself; after it the map: the
// upgrade bought on the upgrade screen, the second level started from its button and the play
// window. What the first level earned is in the state file the second one starts from.
TEST(Campaign, PlaysOnFromTheFirstLevelThroughTheMapWithTheSaveCarriedOver) {
    const std::filesystem::path dir = FreshFolder("stomp_campaign_first_levels");
    const std::string out = test_support::RunInChild([&] {
        engine::LaunchOptions options = ManyLevels(dir);
        options.campaign = true;
        CampaignSettings settings;
        Json result;
        result["starsWhenLevel2Began"] = -1;
        CampaignSession session(options, settings);
        while (session.Frame()) {
            const CampaignReport report = session.Report();
            if (report.levels.size() == 1 && result["starsWhenLevel2Began"] == -1 && report.map.levelsStarted == 1)
                result["starsWhenLevel2Began"] = OnDisk(dir).levelData.at(0).starsEarned[0] ? 1 : 0;
            if (report.levels.size() >= 2) break;
        }
        PersistentDataManager::OnApplicationQuit();
        const CampaignReport report = session.Report();
        result["levels"] = Json::array();
        for (const AutoplayReport& level : report.levels) result["levels"].push_back(Json::parse(level.Json()));
        result["upgradesBought"] = report.map.upgradesBought;
        result["levelsStarted"] = report.map.levelsStarted;
        result["errorLines"] = report.errorLines;
        result["firstError"] = report.firstError;
        result["rads"] = PersistentDataManager::InstanceOrNull()->coinCount;
        return result.dump();
    });
    const Json result = Json::parse(out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << out;
    ASSERT_EQ(result["levels"].size(), 2u) << out;
    EXPECT_EQ(result["levels"][0]["level"], 1);
    EXPECT_EQ(result["levels"][0]["outcome"], "won");
    EXPECT_EQ(result["levels"][1]["level"], 2);
    EXPECT_EQ(result["levels"][1]["mode"], "normal");
    EXPECT_EQ(result["levelsStarted"], 1); // the second level, from the map
    EXPECT_GE(result["upgradesBought"].get<int>(), 1);
    EXPECT_EQ(result["starsWhenLevel2Began"], 1);
    EXPECT_EQ(result["errorLines"], 0) << result["firstError"];

    const SavedState saved = OnDisk(dir);
    EXPECT_EQ(saved.coinCount, result["rads"].get<int>());
    EXPECT_TRUE(saved.levelData.at(1).unlocked);
    const PersistentGorlaxStats& upgrades = saved.gorlaxStats;
    EXPECT_GT(upgrades.hpLevel + upgrades.damageLevel + upgrades.speedLevel + upgrades.turnSpeedLevel + upgrades.rageLevel +
                  upgrades.timerLevel + upgrades.magnetLevel + upgrades.hpRefillLevel,
              0);
    std::filesystem::remove_all(dir);
}

// The soak's short form: the first and the last level of the list in every mode, at most two minutes
// of game time each, in one process, through the map and (to leave free play or a level past its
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
                settings.freePlaySeconds = 20.0;
                settings.maxLevelSeconds = 120.0; // short: the suite also runs under the sanitizers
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
