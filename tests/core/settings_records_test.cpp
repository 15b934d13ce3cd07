/*
 * Tests small settings records by direct calls, then runs the shipped content through the same
 * types. The first two tests fill records in memory and check what their lookups return for
 * missing, duplicate and out-of-range entries. The later two point the asset loader at the shipped
 * directory: one writes records and scene objects to JSON and back, the other walks the levels in
 * order with a running star total. The boss lookup also depends on the level mode held in
 * LevelDataClass, which the test sets before each query.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/core_scenes.h"
#include "core_fixture.h"
#include "platform/scene/reflect.h"
#include "support/shipped_levels.h"

using engine::LogCapture;

struct SettingsRecordsTest : CoreFixture {};

TEST_F(SettingsRecordsTest, MonsterDiscounts) {
    SaleData sale;
    EXPECT_EQ(sale.GetMonsterDiscount(MonsterId::Kong), 0);
    // Kong is listed twice: 101 is above the limit and reads as 0, and the later 30 does not
    // replace it. Raptor's -1 also reads as 0, while 100 is still accepted. Robogorlax has no
    // entry, so it gets 0 as well.
    sale.monsterDiscounts = {{MonsterId::Kong, 101}, {MonsterId::Kong, 30}, {MonsterId::Raptor, -1},
                             {MonsterId::Gorlax, 100}, {MonsterId::RedDragon, 0}, {MonsterId::Monster03, 45}};
    const std::pair<MonsterId, int> cases[] = {{MonsterId::Kong, 0},      {MonsterId::Raptor, 0},
                                               {MonsterId::Gorlax, 100},  {MonsterId::RedDragon, 0},
                                               {MonsterId::Monster03, 45}, {MonsterId::Robogorlax, 0}};
    for (auto [id, discount] : cases) EXPECT_EQ(sale.GetMonsterDiscount(id), discount) << engine::EnumToString(id);
}

TEST_F(SettingsRecordsTest, MonsterSoundsPicturesAndBossStrength) {
    MonsterSettings monster;
    EXPECT_EQ(monster.abilities[0], AbilityType::Rage);
    EXPECT_EQ(monster.GetSpecialAbility(), AbilityType::Rage);
    monster.sounds.resize(2);
    monster.sounds[0].name = "Monster_Breath";
    monster.sounds[1].name = "PlayerHit";
    monster.sounds[1].clip = "ouch";
    // The assertion stops the test on a null result, because the next line dereferences it. A name
    // without a match gives null, not an empty sound.
    ASSERT_NE(monster.GetSound("PlayerHit"), nullptr);
    EXPECT_EQ(monster.GetSound("PlayerHit")->clip, "ouch");
    EXPECT_EQ(monster.GetSound("music"), nullptr);

    monster.assetName = "monsters/Test";
    monster.uiIcons.fill("icon");
    // One blank slot among filled ones must produce one log line naming the place and the record.
    // The capture starts after this setup, so the line count covers validation only.
    monster.uiIcons[static_cast<int>(UIPlace::WndWinBack)] = "";
    LogCapture cap;
    EXPECT_FALSE(monster.ValidateIcons());
    EXPECT_TRUE(cap.Contains("Bad image: WndWinBack in monsters/Test"));
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(monster.GetSprite(UIPlace::BtnAbility0), "icon");
    // Count is one past the last real place, so the lookup has to return an empty name and not
    // index the array with it.
    EXPECT_EQ(monster.GetSprite(UIPlace::Count), "");

    EXPECT_EQ(monster.GetBossSettings(), nullptr);
    monster.bossSettings.difficultySettings = {{LevelModeEnum::normal, 100, 1, 2}, {LevelModeEnum::hard2, 300, 3, 6}};
    // GetBossSettings takes no mode argument; it reads this shared value. Setting hard2 therefore
    // selects the entry with 300 hp.
    LevelDataClass::levelMode() = LevelModeEnum::hard2;
    EXPECT_EQ(monster.GetBossSettings()->hp, 300);
    cap.Clear();
    // The list has no hard1 entry, so the normal one with 100 hp is used and the fallback is
    // logged. The capture was cleared first, so the message must come from this call.
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    EXPECT_EQ(monster.GetBossSettings()->hp, 100);
    EXPECT_TRUE(cap.Contains("No boss settings for hard1, fallback to normal"));
}

// Save -> load -> save gives the same text for the shipped records and for the core's components.
TEST_F(SettingsRecordsTest, RecordsAndComponentsRoundTrip) {
    engine::Assets::SetDir(STOMP_ASSETS_DIR);
    // Works on untyped memory through the type's registry entry, so one routine covers every
    // record type. A failed ASSERT returns from the lambda only, and the remaining records are
    // still tried.
    auto roundTrip = [](const std::string& typeName, const std::string& asset) {
        SCOPED_TRACE(asset);
        const engine::TypeInfo* type = engine::TypeRegistry::Find(typeName);
        ASSERT_NE(type, nullptr);
        void* loaded = engine::Assets::LoadSettings(*type, asset);
        ASSERT_NE(loaded, nullptr);
        engine::WriteContext write;
        engine::Json first, second;
        engine::TypeRegistry::WriteFields(*type, loaded, first, write, true);
        void* copy = type->createRecord();
        engine::ReadContext read;
        engine::TypeRegistry::ReadFields(*type, copy, first, read);
        engine::TypeRegistry::WriteFields(*type, copy, second, write, true);
        // The copy is a void pointer from createRecord, so the matching type entry has to destroy
        // it. Both JSON values are complete by now and do not need it.
        type->destroyRecord(copy);
        // Equal text is not enough: a field that failed to read would still match if its default
        // equals the saved value.
        EXPECT_EQ(read.errors, 0);
        EXPECT_EQ(first.dump(), second.dump());
    };
    roundTrip("MonsterSettings", "monsters/RedDragon");
    for (const test_support::ShippedLevel& level : test_support::ShippedLevels()) roundTrip("Level", level.asset);
    roundTrip("Upgrade", "upgrades/MonsterHP");
    roundTrip("SaleData", "SaleData");

    BuildLoadingScene();
    const std::vector<engine::GameObject*> roots = world->activeScene().rootObjects();
    const std::string text = engine::SaveObjectsText(roots);
    // Guards against an empty result, since two empty texts would also compare equal below.
    EXPECT_NE(text.find("LevelLoader"), std::string::npos);
    engine::World other;
    // The ordered variant keeps keys in the order they had in the text. A sorted object could
    // change the order of fields before the rebuild.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    std::vector<engine::GameObject*> rebuilt;
    ASSERT_TRUE(engine::BuildFromDocument(other, doc, "round trip", nullptr, &rebuilt));
    EXPECT_EQ(engine::SaveObjectsText(rebuilt), text);
}

// The shipped level set opens at a pace a player can keep: every star cost can be paid with the
// normal-mode stars of the levels before it, the hard modes can open on every level (three tasks or
// more, or a boss star), and each task's targets and rewards grow with the mode.
TEST_F(SettingsRecordsTest, ShippedLevelsOpenAtAPlayablePace) {
    engine::Assets::SetDir(STOMP_ASSETS_DIR);
    const std::vector<test_support::ShippedLevel> shipped = test_support::ShippedLevels();
    ASSERT_GE(shipped.size(), 15u);
    // Starting previousCost at -1 lets the first level cost 0, and zero stars before it rule out
    // anything higher.
    int normalStarsBefore = 0, previousCost = -1, bosses = 0, namedBosses = 0, nights = 0;
    for (size_t i = 0; i < shipped.size(); ++i) {
        SCOPED_TRACE(shipped[i].asset);
        engine::Asset<Level> asset(shipped[i].asset);
        const Level* level = asset.get();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->unlocked, i == 0);
        EXPECT_GE(level->unlockStarsCost, previousCost);
        // If the first level is a normal one with three tasks, it adds 3 + 1 = 4 stars, so the
        // second level may cost at most 4.
        EXPECT_LE(level->unlockStarsCost, normalStarsBefore);
        previousCost = level->unlockStarsCost;
        EXPECT_GT(level->freeplayCost, 0);
        if (i > 0) {
            EXPECT_GT(level->unlockCost, 0);
        }
        ASSERT_LE(level->tasks.size(), 5u);
        nights += level->dayTime == DayNightTime::Night;
        for (const LevelTask& task : level->tasks) {
            SCOPED_TRACE(std::string(engine::EnumToString(task.type)));
            EXPECT_NE(task.type, LevelTaskType::Pumpkin); // the result window rejects these two
            EXPECT_NE(task.type, LevelTaskType::HpBox);
            EXPECT_NE(task.type, LevelTaskType::Enemies); // the enemy task is built from the spawn points
            // Equal neighbours are allowed, so a target may stay the same in a harder mode but may
            // not drop.
            EXPECT_TRUE(0 < task.count && task.count <= task.countHM1 && task.countHM1 <= task.countHM2);
            EXPECT_TRUE(0 < task.reward && task.reward <= task.rewardHM1 && task.rewardHM1 <= task.rewardHM2);
        }
        if (level->bossMode) {
            ++bosses;
            namedBosses += !level->boss.name().empty();
            ASSERT_FALSE(level->tasks.empty());
            EXPECT_EQ(level->tasks[0].type, LevelTaskType::Boss); // the map shows task 0 as the boss star
            EXPECT_EQ(level->enemiesTaskReward + level->enemiesTaskRewardHM1 + level->enemiesTaskRewardHM2, 0);
            if (!level->boss.name().empty()) {
                EXPECT_NE(level->boss.get(), nullptr) << level->boss.name();
            }
            // A boss level adds one star per listed task and nothing for enemies, whose rewards
            // were just required to total zero.
            normalStarsBefore += static_cast<int>(level->tasks.size());
        } else {
            EXPECT_GE(level->tasks.size(), 3u); // a hard mode opens on four stars of the mode below
            EXPECT_TRUE(0 < level->enemiesTaskReward && level->enemiesTaskReward <= level->enemiesTaskRewardHM1 &&
                        level->enemiesTaskRewardHM1 <= level->enemiesTaskRewardHM2);
            // At most four listed tasks count, plus one for the enemy task: three tasks give 4
            // stars, and both four and five give 5.
            normalStarsBefore += static_cast<int>(std::min<size_t>(level->tasks.size(), 4)) + 1;
        }
        EXPECT_TRUE(0 < level->allTasksReward && level->allTasksReward <= level->allTasksRewardHM1 &&
                    level->allTasksRewardHM1 <= level->allTasksRewardHM2);
    }
    EXPECT_GE(bosses, 3);
    EXPECT_GE(namedBosses, 2);
    EXPECT_LT(namedBosses, bosses); // one boss level keeps the default boss
    EXPECT_GE(nights, 3);
    EXPECT_GE(static_cast<int>(shipped.size()) - nights, 3);
}
