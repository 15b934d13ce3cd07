// The interface's look on the shipped screens as a player meets it: buttons sink while held and
// spring back, the map puts the player's monster on the current level and lights the path up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/persistent_data_manager.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "screens/map_screen.h"
#include "screens/program_fixture.h"

namespace {


class MapSkinTest : public ProgramFixture {
public:
    float ScaleOf(engine::GameObject* o) { return o->transform().localScale().x; }
    engine::Color PathColour(int level) {
        engine::GameObject* dot = Find(std::string(kLevels) + "Level" + std::to_string(level) + "/PathToNext/Dot0");
        return dot ? dot->GetComponent<engine::Image>()->color : engine::Color(-1.0f);
    }
    bool MarkerOn(int level) { return Shown(std::string(kLevels) + "Level" + std::to_string(level) + "/CurrentMarker"); }
};

// Buttons of the map, its windows and its level cards: held, the button shrinks (its label with it);
// released, it is back at its own scale within a few frames. A tap that comes and goes between two
// frames (a keyboard press, the autopilot) dips and returns too.
TEST_F(MapSkinTest, APressSinksTheButtonAndItSpringsBack) {
    Start("MenuMap");
    ASSERT_TRUE(CloseDailyOffer()) << "a fresh player's first map visit offers the day's reward";
    engine::UISystem* ui = world->GetSystem<engine::UISystem>();
    for (const std::string& path : {std::string("MapScreen/SafeArea/BottomBar/Entries/ShopButton"), std::string(kLevels) + "Level1",
                                    std::string("MapScreen/SafeArea/TopBar/SettingsButton")}) {
        SCOPED_TRACE(path);
        engine::GameObject* button = Find(path);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetComponent<engine::PressScale>(), nullptr) << "the look gives every button its press";
        ui->Press(button);
        Frames(10);
        EXPECT_LT(ScaleOf(button), 0.95f);
        EXPECT_GT(ScaleOf(button), 0.5f);
        ui->Release();
        Frames(10);
        EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
        // Whatever the release opened goes again, so the next button is not under a window.
        for (const char* window : {"ShopWindow", "PlayWindow", "SettingsWindow"})
            if (engine::GameObject* w = Find(std::string("MapScreen/Windows/") + window)) w->SetActive(false);

        button->GetComponent<engine::Button>()->Press();
        float lowest = 1.0f;
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            lowest = std::min(lowest, ScaleOf(button));
        }
        EXPECT_LT(lowest, 0.95f) << "a tap without a held pointer still shows";
        EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
        for (const char* window : {"ShopWindow", "PlayWindow", "SettingsWindow"})
            if (engine::GameObject* w = Find(std::string("MapScreen/Windows/") + window)) w->SetActive(false);
    }
}

// On a fresh save the monster stands on level 1 and the path to the locked level 2 is grey; with the
// stars that open level 2 the monster moves on to it and the path from level 1 lights up.
TEST_F(MapSkinTest, TheMonsterStandsOnTheFurthestOpenLevel) {
    Start("MenuMap");
    Frames(30);
    UIMapScreen* map = engine::FindObjectOfType<UIMapScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->currentMapLevel(), 0);
    EXPECT_TRUE(MarkerOn(1));
    EXPECT_FALSE(MarkerOn(2));
    const engine::Color closed = PathColour(1);
    EXPECT_EQ(closed, PathColour(2));

    PersistentLevelData& first = Data().levelData.at(0);
    first.starsEarned[0] = first.starsEarned[1] = first.starsEarned[2] = true;
    map->UpdateUI();
    EXPECT_EQ(map->currentMapLevel(), 1);
    EXPECT_FALSE(MarkerOn(1));
    EXPECT_TRUE(MarkerOn(2));
    EXPECT_FALSE(MarkerOn(3));
    EXPECT_NE(PathColour(1), closed) << "the path from level 1 to the open level 2";
    EXPECT_EQ(PathColour(2), closed) << "the path on to the locked level 3";
}

} // namespace
