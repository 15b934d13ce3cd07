#pragma once
// A level for the loot tests: the monster tests' level (shipped managers, level interface, the
// monster selector on demand) with the loot types registered, and an assets folder that is the
// shipped one plus settings the test writes under settings/test/.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loot/bonus_collector.h"
#include "loot/bonus_spawner.h"
#include "loot/loot_types.h"
#include "loot/lootbox_spawner.h"
#include "monster/monster_fixture.h"

class LootFixture : public MonsterFixture {
public:
    std::filesystem::path assetsDir;

    void SetUp() override {
        MonsterFixture::SetUp();
        RegisterLootTypes();
        // The shipped folders, linked, and a settings folder of links plus the test's own records.
        assetsDir = dataDir.string() + "_assets";
        std::filesystem::remove_all(assetsDir);
        std::filesystem::create_directories(assetsDir / "settings" / "test");
        const std::filesystem::path shipped(STOMP_ASSETS_DIR);
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.path().filename() != "settings")
                std::filesystem::create_directory_symlink(entry.path(), assetsDir / entry.path().filename());
        for (const auto& entry : std::filesystem::directory_iterator(shipped / "settings")) {
            const auto link = assetsDir / "settings" / entry.path().filename();
            if (entry.is_directory()) std::filesystem::create_directory_symlink(entry.path(), link);
            else std::filesystem::create_symlink(entry.path(), link);
        }
        engine::Assets::SetDir(assetsDir.string());
    }
    void TearDown() override {
        MonsterFixture::TearDown();
        engine::Assets::SetDir(STOMP_ASSETS_DIR);
        std::error_code ec;
        std::filesystem::remove_all(assetsDir, ec);
    }

    // Writes settings/test/<name>.json and returns the asset name.
    std::string WriteSettings(const std::string& name, const std::string& json) {
        std::ofstream(assetsDir / "settings" / "test" / (name + ".json"), std::ios::binary) << json;
        return "test/" + name;
    }
    BonusSpawner* MakeBonusSpawner(const std::vector<std::string>& settings) {
        engine::CreationBatch batch(*world);
        auto* spawner = world->CreateGameObject("BonusSpawner")->AddComponent<BonusSpawner>();
        for (const std::string& name : settings) spawner->bonusSettings.emplace_back(name);
        return spawner;
    }
    template <class T = BonusCollector> std::vector<T*> PickUps() { return world->FindObjectsOfType<T>(); }
};
