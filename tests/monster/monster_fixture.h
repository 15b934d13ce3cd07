#pragma once
// (The selector's own header is left out: it answers the core's seams, whose header cannot yet share a
// file with the services fixture's link table. Its tests live apart.)
// A level for the monster tests: the shipped game-manager template (managers, saved state in a
// temporary folder, upgrades, sounds, adverts through the recording SDK), the shipped level interface,
// the engine's systems with scripted input, and helpers for the parts of a level the monster touches:
// stand-in buildings and props, a stand-in boss manager, the selector with the six monsters.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "abilities/ability_types.h"
#include "hud/hud_types.h"
#include "hud/ingame_controller.h"
#include "hud/level_timer.h"
#include "look/look_types.h"
#include "monster/camera_controller.h"
#include "monster/monster_seams.h"
#include "monster/monster_types.h"
#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "monster/player_user_control.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "platform/app/engine_setup.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/io/data_folder.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/time/random.h"
#include "platform/ui/screen.h"
#include "screens/ingame_end.h"
#include "screens/screen_types.h"
#include "services/services_fixture.h"
#include "sound/sound_types.h"

// A building as the body sees it: hit points, a low flag, and every hit it took.
class TestBuilding : public engine::Behaviour, public IMonsterBuildingTarget {
public:
    float hitPoints = 3.0f;
    bool low = false;
    int scoreValue = 30;
    std::vector<float> hits;
    std::vector<MonsterId> lowAskedBy;

    void HandleUpdate(float hitAmount, const glm::vec3&) override {
        hits.push_back(hitAmount);
        hitPoints -= hitAmount;
    }
    bool IsAlive() const override { return hitPoints > 0.0f; }
    bool IsLowBuilding(MonsterId attacker) const override {
        const_cast<TestBuilding*>(this)->lowAskedBy.push_back(attacker);
        return low;
    }
    int ScoreValue() const override { return scoreValue; }
};

class TestProp : public engine::Behaviour, public IMonsterUtilityProp {
public:
    int ScoreValue() const override { return 10; }
};

// The boss manager as the monster asks it.
class TestBossManager : public engine::Behaviour, public IBossProvider {
public:
    engine::Ref<PlayerColliderScript> boss;
    IMonsterBodyStatus* Boss() override { return boss.get(); }
};

class MonsterFixture : public ServicesFixture {
public:
    std::filesystem::path dataDir;
    engine::ScriptedInput* input = nullptr;
    UIIngameController* hud = nullptr;
    engine::GameObject* selectorObject = nullptr;

    void SetUp() override {
        ServicesFixture::SetUp();
        engine::RegisterEngineTypes();
        RegisterSoundTypes();
        RegisterScreenTypes();
        RegisterHudTypes();
        RegisterLevelTimerTypes();
        RegisterMonsterTypes();
        RegisterAbilityTypes(); // the monster templates carry their ability objects
        RegisterLookTypes(); // the monster and camera templates carry the look
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("stomp_monster_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::SetPersistentDataPath(dataDir.string());
        SetAdAppKeyOverride(std::string(48, 'a'));
        engine::Screen::SetResolution(1080, 1920);
        engine::Random::InitState(7);
        engine::InstallEngineSystems(*world);
        world->GetSystem<engine::InputSystem>()->SetBackend(std::make_unique<engine::ScriptedInput>());
        input = world->GetSystem<engine::InputSystem>()->backendAs<engine::ScriptedInput>();
    }
    void TearDown() override {
        world.reset();
        ServicesFixture::TearDown();
        engine::Assets::ClearCache(); // tests tune the shared upgrade and monster records
        engine::SetPersistentDataPath("");
        engine::Screen::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // The managers and the level interface; `selectedMonster` is the saved selection.
    void MakeLevel(int selectedMonster = 1) {
        engine::Instantiate(engine::TemplateRef{"GameManager"});
        Data().selectedMonster = selectedMonster;
        engine::GameObject* ui = engine::Instantiate(engine::TemplateRef{"IngameUI"});
        hud = ui->GetComponent<UIIngameController>();
    }
    // The shipped selector with the six monsters, started.
    PlayerColliderScript* MakePlayer(int selectedMonster = 1) {
        MakeLevel(selectedMonster);
        selectorObject = engine::Instantiate(engine::TemplateRef{"MonsterSelector"});
        Frame();
        return engine::FindObjectOfType<PlayerColliderScript>(); // the one shown: the selection
    }
    // A monster from its template outside the selector: the boss, reported by a boss manager.
    PlayerColliderScript* MakeBoss(const std::string& monster, const glm::vec3& position) {
        engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"Monster_" + monster}, position, glm::quat(1, 0, 0, 0));
        auto* body = object->GetComponent<PlayerColliderScript>();
        engine::GameObject* manager = world->CreateGameObject("BossManager");
        manager->AddComponent<TestBossManager>()->boss = engine::Ref<PlayerColliderScript>(body);
        return body;
    }
    TestBuilding* MakeBuilding(const std::string& name, float hitPoints = 3.0f, bool low = false) {
        engine::GameObject* object = world->CreateGameObject(name);
        object->SetTag("Building");
        auto* building = object->AddComponent<TestBuilding>();
        building->hitPoints = hitPoints;
        building->low = low;
        return building;
    }
    // Sets the value of an upgrade at its current level (the record is shared; TearDown reloads it).
    void SetUpgrade(UpgradeType type, float value) {
        Upgrade* upgrade = UpgradesManager::Instance()->FindUpgrade(type);
        ASSERT_NE(upgrade, nullptr);
        upgrade->values.assign(upgrade->values.size(), value);
    }

    PersistentDataManager& Data() { return *PersistentDataManager::InstanceOrNull(); }
    PlayerUserControl& Control() { return *engine::FindObjectOfType<PlayerUserControl>(); }
    engine::Animator* AnimatorOf(PlayerColliderScript* body) { return body->gameObject()->GetComponent<engine::Animator>(); }
};
