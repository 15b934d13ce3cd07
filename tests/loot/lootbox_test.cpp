#include "loot/loot_fixture.h"

#include "platform/physics/collider.h"
#include "platform/scene/reflect.h"

namespace {

class LootboxTest : public LootFixture {
protected:
    std::string Kind(const std::string& name, int weight, const std::string& type = "Bronze") {
        return WriteSettings(name, fmt::format(R"({{"lootboxType": "{}", "template": "LootboxModelBronze", "weight": {},
            "items": [{{"bonusType": "Radiation", "minCount": 100, "maxCount": 100}}]}})", type, weight));
    }
    // The spawner with its kinds and `spots` markers in a row; started by the next frame.
    LootboxSpawner* MakeSpawner(const std::vector<std::string>& kinds, int spots = 2) {
        engine::CreationBatch batch(*world);
        auto* spawner = world->CreateGameObject("LootboxSpawner")->AddComponent<LootboxSpawner>();
        for (const std::string& kind : kinds) spawner->lootboxSpawns.push_back({engine::Asset<Lootbox>(kind)});
        for (int i = 0; i < spots; ++i) {
            engine::GameObject* marker = world->CreateGameObject("LootboxSpot" + std::to_string(i));
            marker->transform().SetPosition(glm::vec3(10.0f * static_cast<float>(i), 0, 20));
            spawner->spawnPoints.emplace_back(marker);
        }
        spawner->chestTemplate = engine::TemplateRef{"LootboxChest"};
        return spawner;
    }
    void MakeGround() {
        engine::GameObject* ground = world->CreateGameObject("Ground");
        ground->SetTag("Terrain");
        ground->transform().SetPosition(glm::vec3(0, -0.5f, 0));
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    }
    std::vector<LootboxController*> Chests() { return world->FindObjectsOfType<LootboxController>(); }
};

// The draw walks the kinds sorted by weight: weights 3 and 1 give the light kind 1 draw in 4; a kind
// of weight 0 is never chosen.
TEST_F(LootboxTest, KindsAreChosenByWeight) {
    MakeLevel();
    LootboxSpawner* spawner = MakeSpawner({Kind("Heavy", 3), Kind("Never", 0), Kind("Light", 1)});
    Frame();
    ASSERT_EQ(spawner->weightSum(), 4);
    std::vector<std::string> chosen;
    for (int r = 0; r < 4; ++r) chosen.push_back(spawner->ChooseLootbox(r)->lootbox.name());
    EXPECT_EQ(chosen, (std::vector<std::string>{"test/Light", "test/Heavy", "test/Heavy", "test/Heavy"}));
    EXPECT_EQ(spawner->ChooseLootbox(4), nullptr);
}

// Nothing to choose, or nowhere to drop: no chest, and the reason said once.
TEST_F(LootboxTest, NoKindOrNoSpotDropsNothingAndSaysSoOnce) {
    struct Case {
        std::vector<std::string> kinds;
        int spots;
        const char* line;
    };
    MakeLevel();
    const std::string zero = Kind("Zero", 0);
    const std::string one = Kind("One", 1);
    for (const Case& c : {Case{{}, 2, "Cannot spawn null Lootbox"}, Case{{zero, zero}, 2, "Cannot spawn null Lootbox"},
                          Case{{one}, 0, "No lootbox spot to drop a chest at"}}) {
        SCOPED_TRACE(c.line);
        engine::LogCapture log;
        LootboxSpawner* spawner = MakeSpawner(c.kinds, c.spots);
        Frame();
        for (int i = 0; i < 5; ++i) spawner->SpawnLootbox();
        EXPECT_TRUE(Chests().empty());
        int said = 0;
        for (const auto& line : log.lines()) said += line.text == c.line ? 1 : 0;
        EXPECT_EQ(said, 1);
        engine::Destroy(spawner->gameObject());
        Frame();
    }
}

// The first chest drops when play starts, the next ones 60 to 120 s apart; no drop while a chest
// waits in the city or the HUD offers a box.
TEST_F(LootboxTest, DropsAtStartThenEveryOneToTwoMinutesUnlessAChestOrABoxWaits) {
    MakeLevel();
    LootboxSpawner* spawner = MakeSpawner({Kind("One", 1)});
    std::vector<double> drops;
    const auto step = [&] {
        Frame(1, 0.1);
        for (LootboxController* chest : Chests()) {
            if (chest->gameObject()->isDestroyScheduled()) continue;
            drops.push_back(engine::Time::time());
            engine::Destroy(chest->gameObject());
        }
    };
    for (int i = 0; i < 6000; ++i) step();
    ASSERT_GE(drops.size(), 5u);
    EXPECT_LT(drops.front(), 0.2);
    for (size_t i = 1; i < drops.size(); ++i) {
        EXPECT_GE(drops[i] - drops[i - 1], 59.9);
        EXPECT_LE(drops[i] - drops[i - 1], 120.2);
    }

    // A chest left in the city blocks the next drops; so does the HUD's offer of a box.
    for (int i = 0; i < 1300 && !spawner->lastSpawnedChest(); ++i) Frame(1, 0.1);
    ASSERT_NE(spawner->lastSpawnedChest(), nullptr);
    RunFor(250.0);
    EXPECT_EQ(Chests().size(), 1u);
    engine::Destroy(spawner->lastSpawnedChest());
    hud->lootboxButton->gameObject()->SetActive(true);
    for (int i = 0; i < 2500; ++i) Frame(1, 0.1);
    EXPECT_TRUE(Chests().empty());
    hud->lootboxButton->gameObject()->SetActive(false);
    for (int i = 0; i < 1250 && Chests().empty(); ++i) Frame(1, 0.1);
    EXPECT_EQ(Chests().size(), 1u);
}

// A chest lands on the terrain (parachute off, landed look on), the boss walking into it leaves it,
// the player's monster picks it up: the HUD offers the box and the window gets it.
TEST_F(LootboxTest, ChestLandsIsLeftByTheBossAndPickedUpByThePlayer) {
    PlayerColliderScript* player = MakePlayer();
    player->character()->FreezeMovement();
    MakeGround();
    LootboxSpawner* spawner = MakeSpawner({Kind("Collect", 1, "CollectOnly")}, 1);
    Frame();
    LootboxController* chest = spawner->lastSpawnedChest()->GetComponent<LootboxController>();
    ASSERT_NE(chest, nullptr);
    EXPECT_NEAR(chest->transform().position().y, LootboxSpawner::kDropHeight, 0.1f);
    ASSERT_NE(chest->chestModel.get(), nullptr);
    EXPECT_EQ(chest->chestModel->transform().parent(), &chest->transform());
    EXPECT_TRUE(chest->parachute->activeSelf());
    EXPECT_FALSE(chest->showThenLanded->activeSelf());
    RunFor(4.0);
    EXPECT_FALSE(chest->parachute->activeSelf());
    EXPECT_TRUE(chest->showThenLanded->activeSelf());
    const glm::vec3 at = chest->transform().position();
    EXPECT_NEAR(at.y, 0.0f, 0.1f);

    const engine::Ref<LootboxController> ref(chest);
    PlayerColliderScript* boss = MakeBoss("Kong", at + glm::vec3(0, 0, -0.2f));
    RunFor(0.5);
    EXPECT_TRUE(ref) << "the boss does not collect";
    EXPECT_FALSE(hud->lootboxButton->gameObject()->activeSelf());
    engine::Destroy(boss->gameObject());
    Frame();

    player->transform().SetPosition(at + glm::vec3(0, 0, -0.2f));
    RunFor(0.2);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(hud->lootboxButton->gameObject()->activeSelf());
    ASSERT_TRUE(hud->lootboxUI->lootbox.has_value());
    EXPECT_EQ(hud->lootboxUI->lootbox->lootboxType, LootboxType::CollectOnly);
}

// A parachute that carries a landing platform lets the platform take it away.
class TestLandingPlatform : public engine::Behaviour {
public:
    int landings = 0;
    void OnLanded() { ++landings; }
};

TEST_F(LootboxTest, ParachuteWithALandingPlatformLetsItLand) {
    engine::RegisterComponent<TestLandingPlatform>("TestLandingPlatform").Operation("OnLanded", &TestLandingPlatform::OnLanded);
    MakeLevel();
    engine::GameObject* chestObject = world->CreateGameObject("Chest");
    auto* chest = chestObject->AddComponent<LootboxController>();
    engine::GameObject* canopy = world->CreateGameObject("Parachute");
    auto* platform = canopy->AddComponent<TestLandingPlatform>();
    chest->parachute = engine::Ref<engine::GameObject>(canopy);
    chest->OnLanded();
    chest->OnLanded();
    EXPECT_EQ(platform->landings, 2); // the platform ignores repeats itself
    EXPECT_TRUE(canopy->activeSelf());
}

} // namespace
