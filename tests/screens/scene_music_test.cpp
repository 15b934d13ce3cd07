// The music a player hears on the shipped map and in every shipped level: the map's track, and a
// level's by its kind (day, night, boss), the track before it stopped.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_source.h"
#include "screens/program_fixture.h"
#include "sound/sound_manager.h"
#include "support/shipped_levels.h"

namespace {

class SceneMusicTest : public ProgramFixture {
public:
    // The music tracks whose sources are sounding now.
    std::vector<std::string> Playing() {
        std::vector<std::string> playing;
        for (engine::AudioSource* source : world->FindObjectsOfType<engine::AudioSource>()) {
            const std::string& name = source->gameObject()->name();
            const size_t at = name.find("_music");
            if (at != std::string::npos && source->isPlaying()) playing.push_back(name.substr(at + 1));
        }
        return playing;
    }
};

TEST_F(SceneMusicTest, TheMapAndEachLevelPlayTheirOwnTrack) {
    Start("MenuMap");
    Frames(5);
    ASSERT_NE(SoundManager::InstanceOrNull(), nullptr);
    EXPECT_EQ(SoundManager::InstanceOrNull()->lastMusic(), "music");
    EXPECT_EQ(Playing(), std::vector<std::string>{"music"});
    world.reset();
    const auto levels = test_support::ShippedLevels();
    ASSERT_FALSE(levels.empty());
    for (size_t i = 0; i < levels.size(); ++i) {
        const nlohmann::json record = test_support::ReadAssetJson("settings/" + levels[i].asset + ".json");
        const std::string wanted = record.value("bossMode", false)              ? "music_boss"
                                   : record.value("dayTime", "Day") == "Night" ? "music_night"
                                                                                : "music_day";
        SCOPED_TRACE(levels[i].scene + " wants " + wanted);
        Start("", "", static_cast<int>(i) + 1);
        ASSERT_TRUE(RunUntilScene(levels[i].scene));
        Frames(5);
        EXPECT_EQ(SoundManager::InstanceOrNull()->lastMusic(), wanted);
        EXPECT_EQ(Playing(), std::vector<std::string>{wanted}) << "one track at a time";
        world.reset();
    }
}

} // namespace
