// The whole program, headless, in the shipped first level: breaking buildings drops rads that fly to
// the monster and raise the HUD's counter, the level's first chest drops on its parachute, is picked
// up, opened and paid, the monster dies, takes the revive and plays on, and the state file after the
// run holds what was collected; a heart heals what the refill upgrade says, on the health bar's scale.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/level_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "app/game_setup.h"
#include "city/destructibles.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/saved_state.h"
#include "core/upgrades.h"
#include "hud/ingame_controller.h"
#include "loot/bonus_collector.h"
#include "loot/lootbox_spawner.h"
#include "monster/player_character_control.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/io/files.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_end.h"
#include "services/ad_manager.h"
#include "services/game_services.h"
#include "sound/sound_manager.h"

namespace {

class LootLevelTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        dir = std::filesystem::temp_directory_path() / ("stomp_loot_level_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        world.reset();
        SoundManager::ResetRunState();
        std::filesystem::remove_all(dir);
        engine::Log::SetConsoleEnabled(true);
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Tick(1.0 / 60.0);
    }
    // Frames until `done`, giving the ad network's thread wall-clock time as well.
    template <class F> bool TickUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Tick();
            if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Puts the monster at `at`, facing +z.
    static void Teleport(PlayerColliderScript* body, const glm::vec3& at) {
        body->transform().SetPosition(glm::vec3(at.x, body->transform().position().y, at.z));
    }
    template <class T> static int Count() { return static_cast<int>(engine::FindObjectsOfType<T>().size()); }
};

TEST_F(LootLevelTest, RadsFlyToTheMonsterAChestPaysTheMonsterRevivesAndTheStateFileKeepsIt) {
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = 1;
    options.mode = "normal";
    options.seed = 5;
    ConfigureGame(options);
    world = std::make_unique<engine::World>();
    ASSERT_TRUE(StartGame(*world, options));
    // The shipped local ad network, quick: adverts load in 20 ms and play for 50 ms.
    engine::LocalAdNetworkSettings ads;
    ads.loadDelay = std::chrono::milliseconds(20);
    ads.showDuration = std::chrono::milliseconds(50);
    GameServices::Find()->SetAdSdk(std::make_unique<engine::LocalAdNetwork>(ads));

    PlayerColliderScript* body = nullptr;
    ASSERT_TRUE(TickUntil([&] {
        body = world->activeScene().name() == "Level01" ? engine::FindObjectOfType<PlayerColliderScript>() : nullptr;
        return body != nullptr;
    }, 600));
    Tick(2);
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    PersistentDataManager* data = PersistentDataManager::Instance();
    ASSERT_TRUE(hud && data && hud->coinsText && hud->lootboxUI && hud->uiRevive);

    // Break the three buildings nearest the monster, standing at each wreck.
    std::vector<BuildingController*> buildings = world->FindObjectsOfType<BuildingController>();
    const glm::vec3 start = body->transform().position();
    std::sort(buildings.begin(), buildings.end(), [&](BuildingController* a, BuildingController* b) {
        return glm::distance(a->transform().position(), start) < glm::distance(b->transform().position(), start);
    });
    ASSERT_GE(buildings.size(), 3u);
    const int coinsBefore = data->coinCount;
    int dropped = 0;
    PlayerCharacterControl* walk = body->gameObject()->GetComponent<PlayerCharacterControl>();
    ASSERT_NE(walk, nullptr);
    walk->FreezeMovement(); // the monster stands at each wreck while its drops come to it
    for (int i = 0; i < 3; ++i) {
        Teleport(body, buildings[static_cast<size_t>(i)]->transform().position() + glm::vec3(0, 0, -2));
        Tick();
        const int before = Count<BonusCollector>();
        buildings[static_cast<size_t>(i)]->HandleUpdate(1.0e6f, glm::vec3(0, 0, 1));
        Tick();
        dropped += Count<BonusCollector>() - before;
        // Hop, cool, and be pulled in by the magnet.
        Tick(240);
    }
    walk->UnfreezeMovement();
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(Count<BonusCollector>(), 0) << "every drop reached the monster";
    EXPECT_GT(data->coinCount, coinsBefore);
    EXPECT_EQ(hud->coinsText->text, std::to_string(data->coinCount));
    EXPECT_GT(LevelDataClass::radCollected(), 0);

    // The first chest dropped when play began; it lands, and the monster walks into it.
    LootboxController* chest = engine::FindObjectOfType<LootboxController>();
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(TickUntil([&] { return chest->showThenLanded && chest->showThenLanded->activeSelf(); }, 600));
    EXPECT_FALSE(chest->parachute->activeSelf());
    const engine::Ref<LootboxController> chestRef(chest);
    Teleport(body, chest->transform().position());
    ASSERT_TRUE(TickUntil([&] { return !chestRef; }, 60));
    ASSERT_TRUE(hud->lootboxButton->gameObject()->activeSelf());
    UIIngameOpenLootbox* window = hud->lootboxUI.get();
    ASSERT_TRUE(window->lootbox.has_value());

    // Opened from the HUD's button: collected at once, or after a video for the ordinary kinds.
    const SavedState beforeBox = *data;
    hud->lootboxButton->Press();
    EXPECT_TRUE(window->IsActive());
    EXPECT_FALSE(hud->lootboxButton->gameObject()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    int rads = 0;
    for (const auto& row : window->rewardUI)
        if (row.item && row.bonusType == BonusType::Radiation) rads = row.count;
    ASSERT_GT(rads, 0) << "every shipped box holds rads";
    if (!window->displayCollect()) {
        ASSERT_TRUE(TickUntil([] { return AdManager::Instance()->IsRewardedVideoLoaded(); }, 600));
        engine::FindGameObject("OpenButton")->GetComponent<engine::Button>()->Press();
        ASSERT_TRUE(TickUntil([&] { return window->displayCollect(); }, 1200));
        Tick();
    }
    engine::GameObject* collect = nullptr;
    ASSERT_TRUE(TickUntil([&] { // the box shakes and opens, its rows pop in, then the button comes
        collect = engine::FindGameObject("CollectButton");
        return collect && collect->activeInHierarchy();
    }, 600));
    collect->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(window->IsActive());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(data->coinCount, beforeBox.coinCount + rads);
    EXPECT_EQ(hud->coinsText->text, std::to_string(data->coinCount));

    // Death: the revive window offers the revive the player owns; taking it plays on.
    data->reviveCount = 1;
    int levelEnds = 0;
    const engine::Connection ended = UIIngameEnd::onShown().Subscribe([&](const UIIngameEnd&) { ++levelEnds; });
    body->SetHealth(0.1f * body->hpMax, true); // a hit takes a third of the health at most
    body->DoDamage(body->hpAmount + 1.0f, "Bullet");
    UIIngameRevive* revive = hud->uiRevive.get();
    ASSERT_TRUE(revive->IsActive());
    Tick(2);
    revive->continueButton->Press();
    Tick(2);
    EXPECT_FALSE(revive->IsActive());
    EXPECT_EQ(levelEnds, 0);
    EXPECT_FLOAT_EQ(body->hpAmount, 0.5f * body->hpMax);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    const glm::vec3 revivedAt = body->transform().position();
    Tick(60);
    EXPECT_GT(glm::distance(body->transform().position(), revivedAt), 0.5f) << "the monster walks on";

    // A normal quit keeps everything collected.
    PersistentDataManager::OnApplicationQuit();
    std::string text;
    ASSERT_EQ(engine::ReadWholeFile(StateFilePath(data->dataFolder()), text, kStateFileMaxBytes), engine::ReadFileStatus::Ok);
    SavedState onDisk;
    ASSERT_TRUE(ReadSavedState(text, onDisk));
    EXPECT_EQ(onDisk.coinCount, data->coinCount);
    EXPECT_EQ(onDisk.rageCount, data->rageCount);
    EXPECT_EQ(onDisk.reviveCount, 0);
}

// A heart caught at 10% health in the first level, at the lowest and the highest level of the refill
// upgrade: the health bar's numbers after each.
std::string HeartsAtTenPercent(const std::string& dataDir) {
    test_support::LevelRun run;
    if (!run.Start(dataDir, 1, "normal")) return "level 1 not loaded";
    PersistentDataManager* data = PersistentDataManager::Instance();
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    const Upgrade* refill = upgrades ? upgrades->FindUpgrade(UpgradeType::MonsterHpRefill) : nullptr;
    if (!data || !hud || !body || !refill || refill->values.empty()) return "no level";
    std::string out;
    for (const int level : {0, static_cast<int>(refill->values.size()) - 1}) {
        data->gorlaxStats.hpRefillLevel = level;
        body->SetHealth(0.1f * body->hpMax, true);
        const engine::Transform& monster = body->transform();
        engine::Instantiate(engine::TemplateRef{"PickUpHeart"}, monster.position() + monster.forward() * BonusCollector::kPickUpAhead,
                            glm::quat(1, 0, 0, 0));
        run.TickFor(4.0); // the magnet's pull catches up with the walking monster
        out += "refill level " + std::to_string(level) + " bar " + hud->hpText->text + "\n";
    }
    return out;
}

TEST(LootLevel, AHeartHealsWhatTheRefillUpgradeSaysOnTheHealthBarsScale) {
    const std::filesystem::path dir = test_support::FreshFolder("stomp_hearts");
    const std::string out = test_support::RunInChild([&] { return HeartsAtTenPercent(dir.string()); });
    // "A heart restores 20 health" (the first value) and 50 (the last) of a 100/100 bar.
    EXPECT_NE(out.find("refill level 0 bar 30/100\n"), std::string::npos) << out;
    EXPECT_NE(out.find("refill level 5 bar 60/100\n"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

} // namespace
