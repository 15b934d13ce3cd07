// The shop inside a shipped level: the rage button without charges opens it on the rage tab, a pack
// bought there spends rads, adds charges and shows on the HUD, and a pack the player cannot pay leads
// to the no-rads window and from there back to the shop. The level's clock holds while they are open.
#include "screens/level_fixture.h"

#include <cmath>

#include "abilities/ability_types.h"
#include "city/city_types.h"
#include "enemies/enemy_types.h"
#include "hud/ingame_controller.h"
#include "loot/loot_types.h"
#include "monster/monster_types.h"
#include "platform/app/engine_setup.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "screens/menu_widgets.h"
#include "sound/sound_types.h"

namespace {

class LevelShopTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::RegisterEngineTypes();
        RegisterSoundTypes();
        RegisterMonsterTypes();
        RegisterCityTypes();
        RegisterAbilityTypes();
        RegisterEnemyTypes();
        RegisterLootTypes();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        engine::InstallSceneFileLoader(*world);
        LevelDataClass::levelMode() = LevelModeEnum::hard2; // the first level's one mode with a clock
        world->sceneManager().LoadNow("Level01");
        Frame(3);
        hud = engine::FindObjectOfType<UIIngameController>();
        timer = UITimerController::instance();
    }

    // A button of the level interface by the names of its object's parents, nearest last.
    static void Press(engine::GameObject* under, std::initializer_list<const char*> path) {
        engine::GameObject* at = under;
        for (const char* name : path) {
            engine::GameObject* next = nullptr;
            for (engine::GameObject* child : at->transform().children())
                if (child->name() == name) next = child;
            ASSERT_NE(next, nullptr) << name;
            at = next;
        }
        auto* button = at->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr);
        button->Press();
    }

    bool PanelShown(const char* name) const {
        for (engine::GameObject* child : hud->uiShop->transform().children())
            if (child->name() == name) return child->activeSelf();
        return false;
    }

    // The clock's reading after `seconds` of frames, and how much game time went by.
    float ClockAfter(double seconds, float& gameTime) {
        const float before = engine::Time::time();
        RunFor(seconds);
        gameTime = engine::Time::time() - before;
        return timer->timerTime;
    }

    UIIngameController* hud = nullptr;
    UITimerController* timer = nullptr;
};

TEST_F(LevelShopTest, AnEmptyRageButtonOpensTheShopOnItsRageTabAndAPackBoughtThereShowsOnTheHud) {
    ASSERT_TRUE(hud && timer && hud->uiShop && hud->windowNoCoins && hud->uiShop->tabSelector);
    Data().coinCount = 1500;
    Data().rageCount = 0;
    // Left on its other tab, as the no-rads window opens it.
    hud->uiShop->tabSelector->ChangeTab(1);
    float passed = 0.0f;
    const float clockBefore = ClockAfter(1.1, passed);
    ASSERT_TRUE(std::isfinite(clockBefore) && clockBefore > 10.0f) << clockBefore;

    hud->rageButton->Press();
    UIShopScreen* shop = hud->uiShop.get();
    EXPECT_TRUE(shop->IsActive());
    EXPECT_EQ(shop->tabSelector->activeTab, 0);
    EXPECT_TRUE(PanelShown("RagePanel"));
    EXPECT_FALSE(PanelShown("RadsPanel"));
    EXPECT_EQ(shop->coinsText->text, "1500");
    EXPECT_FLOAT_EQ(ClockAfter(2.0, passed), clockBefore);
    EXPECT_EQ(passed, 0.0f);

    engine::LogCapture log;
    Press(shop->gameObject(), {"RagePanel", "Pack5", "BuyButton"});
    EXPECT_FALSE(shop->IsActive());
    EXPECT_EQ(Data().coinCount, 500);
    EXPECT_EQ(Data().rageCount, 5);
    EXPECT_EQ(hud->coinsText->text, "500");
    EXPECT_EQ(hud->rageButton->transform().children().front()->GetComponent<engine::Text>()->text, "5");
    EXPECT_TRUE(hud->windowInfo->gameObject()->activeSelf());
    EXPECT_EQ(hud->windowInfo->infoText->text, "Added +5 rage");
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    EXPECT_LT(ClockAfter(2.0, passed), clockBefore - 1.0f);
    EXPECT_GT(passed, 1.9f);

    // A charge now starts rage instead of the shop.
    hud->rageButton->Press();
    EXPECT_FALSE(shop->IsActive());
    EXPECT_EQ(Data().rageCount, 4);
    for (const engine::LogLine& line : log.lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

TEST_F(LevelShopTest, APackThePlayerCannotPayOpensTheNoRadsWindowWhichLeadsBackToTheShop) {
    ASSERT_TRUE(hud && timer && hud->uiShop && hud->windowNoCoins);
    Data().coinCount = 3899;
    Data().rageCount = 0;
    hud->rageButton->Press();
    UIShopScreen* shop = hud->uiShop.get();
    ASSERT_TRUE(shop->IsActive());

    Press(shop->gameObject(), {"RagePanel", "Pack20", "BuyButton"});
    UIWindowNoCoins* noCoins = hud->windowNoCoins.get();
    EXPECT_FALSE(shop->IsActive());
    EXPECT_TRUE(noCoins->IsActive());
    EXPECT_EQ(Data().coinCount, 3899);
    EXPECT_EQ(Data().rageCount, 0);
    EXPECT_EQ(hud->coinsText->text, "3899");
    float passed = 1.0f;
    ClockAfter(1.0, passed);
    EXPECT_EQ(passed, 0.0f);

    Press(noCoins->gameObject(), {"ShopButton"});
    EXPECT_FALSE(noCoins->IsActive());
    EXPECT_TRUE(shop->IsActive());
    EXPECT_EQ(shop->tabSelector->activeTab, 1);
    EXPECT_TRUE(PanelShown("RadsPanel"));
    EXPECT_FALSE(PanelShown("RagePanel"));

    Press(shop->gameObject(), {"CloseButton"});
    EXPECT_FALSE(shop->IsActive());
    EXPECT_EQ(UIBaseWindow::TimeStoppedCount(), 0);
    ClockAfter(1.0, passed);
    EXPECT_GT(passed, 0.9f);
}

} // namespace
