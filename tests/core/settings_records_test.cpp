#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/core_scenes.h"
#include "core_fixture.h"
#include "platform/scene/reflect.h"

using engine::LogCapture;

struct SettingsRecordsTest : CoreFixture {};

TEST_F(SettingsRecordsTest, MonsterDiscounts) {
    SaleData sale;
    EXPECT_EQ(sale.GetMonsterDiscount(MonsterId::Kong), 0);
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
    ASSERT_NE(monster.GetSound("PlayerHit"), nullptr);
    EXPECT_EQ(monster.GetSound("PlayerHit")->clip, "ouch");
    EXPECT_EQ(monster.GetSound("music"), nullptr);

    monster.assetName = "monsters/Test";
    monster.uiIcons.fill("icon");
    monster.uiIcons[static_cast<int>(UIPlace::WndWinBack)] = "";
    LogCapture cap;
    EXPECT_FALSE(monster.ValidateIcons());
    EXPECT_TRUE(cap.Contains("Bad image: WndWinBack in monsters/Test"));
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(monster.GetSprite(UIPlace::BtnAbility0), "icon");
    EXPECT_EQ(monster.GetSprite(UIPlace::Count), "");

    EXPECT_EQ(monster.GetBossSettings(), nullptr);
    monster.bossSettings.difficultySettings = {{LevelModeEnum::normal, 100, 1, 2}, {LevelModeEnum::hard2, 300, 3, 6}};
    LevelDataClass::levelMode() = LevelModeEnum::hard2;
    EXPECT_EQ(monster.GetBossSettings()->hp, 300);
    cap.Clear();
    LevelDataClass::levelMode() = LevelModeEnum::hard1;
    EXPECT_EQ(monster.GetBossSettings()->hp, 100);
    EXPECT_TRUE(cap.Contains("No boss settings for hard1, fallback to normal"));
}

// Save -> load -> save gives the same text for the shipped records and for the core's components.
TEST_F(SettingsRecordsTest, RecordsAndComponentsRoundTrip) {
    engine::Assets::SetDir(STOMP_ASSETS_DIR);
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
        type->destroyRecord(copy);
        EXPECT_EQ(read.errors, 0);
        EXPECT_EQ(first.dump(), second.dump());
    };
    roundTrip("MonsterSettings", "monsters/RedDragon");
    roundTrip("Level", "levels/Level05");
    roundTrip("Upgrade", "upgrades/MonsterHP");
    roundTrip("SaleData", "SaleData");

    BuildLoadingScene();
    const std::vector<engine::GameObject*> roots = world->activeScene().rootObjects();
    const std::string text = engine::SaveObjectsText(roots);
    EXPECT_NE(text.find("LevelLoader"), std::string::npos);
    engine::World other;
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    std::vector<engine::GameObject*> rebuilt;
    ASSERT_TRUE(engine::BuildFromDocument(other, doc, "round trip", nullptr, &rebuilt));
    EXPECT_EQ(engine::SaveObjectsText(rebuilt), text);
}
