// The shipped loot content: every level has a bonus spawner for each bonus kind and a lootbox
// spawner with spots and weighted kinds; pick-ups carry their kind's collector; the level interface
// holds the three windows, bound to their operations.
#include "loot/loot_fixture.h"

#include "city/city_types.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/type_registry.h"
#include "support/shipped_levels.h"

namespace {

class LootContentTest : public LootFixture {
protected:
    void SetUp() override {
        // The base comes first: it registers the loot types and points the assets at the test's
        // folder, both of which should be in place before a scene is loaded.
        LootFixture::SetUp();
        RegisterCityTypes();
        engine::InstallSceneFileLoader(*world);
    }
};

TEST_F(LootContentTest, EveryLevelDropsEveryBonusKindAndLootboxes) {
    // Also serves as the list of kinds a level must cover: the kinds found are compared with its
    // size, and at() throws for a kind that is not in it.
    const std::map<BonusType, std::string> collectors = {{BonusType::Radiation, "BonusCollector"},
                                                         {BonusType::Rage, "RageBonusCollector"},
                                                         {BonusType::SpecialAbility, "FirebreathBonusCollector"},
                                                         {BonusType::Heart, "HeartBonusCollector"}};
    const std::vector<std::string> scenes = test_support::ShippedLevelScenes();
    // Guards against a short or empty list, with which the loop would pass while checking little
    // or nothing.
    ASSERT_GE(scenes.size(), 15u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        // Opened before the load, so errors from loading and from the first frames both count, and
        // each level has its own capture.
        engine::LogCapture log;
        world->sceneManager().LoadNow(scene);
        // The chest spots are the markers, not their group: the group sits where the monster starts.
        if (const LootboxSpawner* spawner = engine::FindObjectOfType<LootboxSpawner>()) {
            for (const auto& spot : spawner->spawnPoints) {
                // rfind from position 0 can only match at the start, so this is a prefix test. The
                // group's name, LootboxSpots, passes it as well and needs the second comparison.
                EXPECT_TRUE(spot && spot->name().rfind("LootboxSpot", 0) == 0 && spot->name() != "LootboxSpots")
                    << (spot ? spot->name() : std::string("a missing marker"));
            }
        }
        // The first chest, checked further down, drops during these frames.
        Frame(3);
        for (const engine::LogLine& line : log.lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

        BonusSpawner* bonuses = BonusSpawner::InstanceOrNull();
        ASSERT_NE(bonuses, nullptr);
        std::set<BonusType> kinds;
        for (const auto& asset : bonuses->bonusSettings) {
            BonusSettings* settings = asset.get();
            ASSERT_NE(settings, nullptr) << asset.name();
            kinds.insert(settings->bonusType);
            engine::GameObject* pickUp = engine::Instantiate(settings->templateRef, glm::vec3(0), glm::quat(1, 0, 0, 0));
            ASSERT_NE(pickUp, nullptr) << settings->templateRef.name;
            auto* collector = pickUp->GetComponent<BonusCollector>();
            ASSERT_NE(collector, nullptr);
            // GetComponent also finds derived collectors, so the exact type is compared by name. A
            // heart pick-up with the plain BonusCollector would pass the null check and fail here.
            EXPECT_EQ(collector->typeName(), collectors.at(settings->bonusType));
            engine::Destroy(pickUp);
        }
        // Repeats collapse in the set: five settings covering three kinds give 3 and fail against
        // the 4 expected.
        EXPECT_EQ(kinds.size(), collectors.size());

        LootboxSpawner* lootboxes = engine::FindObjectOfType<LootboxSpawner>();
        ASSERT_NE(lootboxes, nullptr);
        EXPECT_GE(lootboxes->spotCount(), 1u);
        // Kinds of weight 0 are never drawn, so a sum of 0 would mean no chest at all.
        EXPECT_GT(lootboxes->weightSum(), 0);
        EXPECT_NE(lootboxes->lastSpawnedChest(), nullptr) << "the first chest drops as play starts";
        std::set<LootboxType> boxKinds;
        for (const LootboxSpawn& spawn : lootboxes->lootboxSpawns) {
            ASSERT_NE(spawn.lootbox.get(), nullptr) << spawn.lootbox.name();
            boxKinds.insert(spawn.lootbox->lootboxType);
            EXPECT_NE(spawn.lootbox->GetItem(BonusType::Radiation), nullptr);
        }
        // Several spawns may share a box type; what counts is that four different types occur.
        EXPECT_EQ(boxKinds.size(), 4u);

        UIIngameController* ui = engine::FindObjectOfType<UIIngameController>();
        // The lines below follow these references, so a missing one has to stop here. It ends the
        // whole test, and later levels go unchecked.
        ASSERT_TRUE(ui && ui->windowWatchAD && ui->uiRevive && ui->lootboxUI);
        EXPECT_TRUE(ui->uiRevive->timerText && ui->uiRevive->continueButton && ui->uiRevive->rewardedButton &&
                    ui->uiRevive->loadingAdsText && ui->uiRevive->revivesRemainingText);
        EXPECT_EQ(ui->lootboxUI->rewardUI.size(), 5u);
        EXPECT_FALSE(ui->lootboxUI->IsActive());
        // Every button of the three windows calls an operation its target has.
        for (engine::Component* window : {static_cast<engine::Component*>(ui->windowWatchAD.get()),
                                          static_cast<engine::Component*>(ui->uiRevive.get()),
                                          static_cast<engine::Component*>(ui->lootboxUI.get())}) {
            // The argument includes inactive children. The lootbox window was just found closed,
            // and its buttons would otherwise be skipped.
            for (engine::Button* button : window->gameObject()->GetComponentsInChildren<engine::Button>(true)) {
                // Without bindings the inner loop would not run at all, and a button that does
                // nothing would pass.
                ASSERT_FALSE(button->onClick.bindings.empty()) << button->gameObject()->name();
                for (const engine::UIBinding& binding : button->onClick.bindings) {
                    // The cast gives null for an unset target and for one that is not a component,
                    // so one check covers both.
                    auto* target = dynamic_cast<engine::Component*>(binding.target.get());
                    ASSERT_NE(target, nullptr) << button->gameObject()->name();
                    // typeid of the dereferenced pointer gives the object's dynamic type, so the
                    // operation is looked up on the actual window class and not on Component.
                    const engine::TypeInfo* type = engine::TypeRegistry::Find(std::type_index(typeid(*target)));
                    ASSERT_NE(type, nullptr);
                    EXPECT_NE(type->FindOperation(binding.call), nullptr) << binding.call;
                }
            }
        }
    }
}

} // namespace
