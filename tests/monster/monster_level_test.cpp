#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/level_run.h"

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "city/destructibles.h"
#include "core/game_manager.h"
#include "core/level_controller.h"
#include "core/persistent_data_manager.h"
#include "hud/ingame_controller.h"
#include "monster/monster_seams.h"
#include "monster/player_collider_script.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/render_settings.h"
#include "platform/scene/world.h"
#include "platform/ui/selectable.h"
#include "screens/ingame_end.h"

namespace {
// Stands in for a building of the city: a box that takes hits.
class StandInBuilding : public engine::Behaviour, public IMonsterBuildingTarget {
public:
    float hitPoints = 2.5f;
    int hits = 0;
    void HandleUpdate(float hitAmount, const glm::vec3&) override {
        ++hits;
        hitPoints -= hitAmount;
    }
    bool IsAlive() const override { return hitPoints > 0.0f; }
    bool IsLowBuilding(MonsterId) const override { return false; }
    int ScoreValue() const override { return 30; }
};

// Plays level one of the shipped game and reports what happened, one fact per line.
std::string PlayLevelOne(const std::string& dataDir) {
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.level = 1;
    options.mode = "normal"; // no clock: only the monster's body ends this level
    ConfigureGame(options);
    engine::World world;
    StartGame(world, options);
    auto tick = [&world](int frames) { for (int i = 0; i < frames; ++i) world.Tick(1.0 / 60.0); };
    std::vector<std::string> facts;
    engine::LogCapture log;

    PlayerColliderScript* body = nullptr;
    for (int i = 0; i < 600 && !body; ++i) {
        tick(1);
        if (world.activeScene().name() == "Level01") body = engine::FindObjectOfType<PlayerColliderScript>();
    }
    if (!body) return "no monster in the level";
    engine::Ref<PlayerColliderScript> monster(body);
    tick(2);
    const glm::vec3 start = body->transform().position();
    tick(60);
    const glm::vec3 walked = body->transform().position();
    facts.push_back(fmt::format("walked {:.2f}", glm::length(walked - start)));

    // A building in its way.
    engine::GameObject* house = world.CreateGameObject("House");
    house->SetTag("Building");
    house->transform().SetPosition(walked + body->transform().forward() * 2.0f + glm::vec3(0, 1, 0));
    house->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    auto* building = house->AddComponent<StandInBuilding>();
    for (int i = 0; i < 600 && building->hits == 0; ++i) tick(1);
    facts.push_back(fmt::format("building hit {} alive {}", building->hits > 0, building->IsAlive()));
    for (int i = 0; i < 600 && building->IsAlive(); ++i) tick(1);
    facts.push_back(fmt::format("building down {} score {}", !building->IsAlive(), body->score));

    // Rage from the HUD's button.
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!hud || !data) return "no HUD";
    data->rageCount = 1;
    hud->rageButton->Press();
    facts.push_back(fmt::format("rage {}", body->RageTime() > 0.0f));
    tick(30);

    // Enemy fire until it dies; the revive is offered once, declined, and the level ends.
    engine::GameObject* reviveObject = world.CreateGameObject("ReviveWindow");
    auto* revive = reviveObject->AddComponent<UIIngameRevive>();
    reviveObject->SetActive(false);
    hud->uiRevive = engine::Ref<UIIngameRevive>(revive);
    data->reviveCount = 1;
    bool won = true;
    int ends = 0;
    const engine::Connection ended = UIIngameEnd::onShown().Subscribe([&](const UIIngameEnd& w) {
        ++ends;
        won = w.isWin;
    });
    int offers = 0;
    for (int i = 0; i < 60 * 10 && monster && body->hpAmount > 0.0f; ++i) { // a third of the health a second at most
        body->DoDamage(0.3f, "Bullet");
        tick(1);
    }
    offers += revive->IsActive() ? 1 : 0;
    revive->Hide(); // declined: the revive window reports it as a zero hit
    body->DoDamage(0.0f, "EndGameTriggerOnRevive");
    offers += revive->IsActive() ? 1 : 0;
    tick(1);
    bool fromPlayer = false;
    for (const auto& line : log.lines()) fromPlayer = fromPlayer || line.text == "UIGameEnd from DoDamage Player";
    facts.push_back(fmt::format("offers {} ends {} won {} by player {}", offers, ends, won, fromPlayer));

    std::string out;
    for (const auto& f : facts) out += f + "\n";
    return out;
}

std::string RunInChild(const std::string& dataDir) {
    return test_support::RunInChild([&] { return PlayLevelOne(dataDir); });
}
} // namespace

// The whole program, headless, in the shipped first level: the selected monster walks, smashes a
// building, rages from the HUD, dies under enemy fire, is offered the revive once and loses the level.
TEST(MonsterLevel, TheMonsterWalksSmashesRagesDiesAndLosesTheLevel) {
    engine::Log::SetConsoleEnabled(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stomp_monster_level_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string out = RunInChild(dir.string());
    // One second at the speed upgrade's 1 times the shipped monsters' stride of 3.5 units a second.
    EXPECT_NE(out.find("walked 3.50"), std::string::npos) << out;
    EXPECT_NE(out.find("building hit true"), std::string::npos) << out;
    EXPECT_NE(out.find("building down true score 30"), std::string::npos) << out;
    EXPECT_NE(out.find("rage true"), std::string::npos) << out;
    EXPECT_NE(out.find("offers 1 ends 1 won false by player true"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
    engine::Log::SetConsoleEnabled(true);
}

namespace {
// The developer lighting key, twice, in the shipped first level (a day level) with cheats on: what is
// lit after each press, one line per press.
std::string PressTheLightingKey(const std::string& dataDir) {
    test_support::LevelRun run;
    if (!run.Start(dataDir, 1, "normal")) return "level 1 not loaded";
    GameManager* game = GameManager::Instance();
    const LevelController* level = engine::FindObjectOfType<LevelController>();
    if (!game || !level) return "no level";
    game->cheatMode = true;
    engine::ScriptedInput& keys = run.ScriptInput();
    std::string out;
    for (int press = 1; press <= 2; ++press) {
        keys.PressKey(engine::KeyCode::L);
        run.Tick(3);
        const bool night = engine::RenderSettings::Current().fogColor == level->nightFogColor;
        int buildings = 0, buildingsLit = 0, props = 0, propsLit = 0;
        for (const BuildingController* b : engine::FindObjectsOfType<BuildingController>()) {
            if (const engine::GameObject* lights = b->lights.get()) {
                ++buildings;
                buildingsLit += lights->activeSelf() ? 1 : 0;
            }
        }
        for (const UtilityController* p : engine::FindObjectsOfType<UtilityController>()) {
            if (const engine::GameObject* lights = p->lights.get()) {
                ++props;
                propsLit += lights->activeSelf() ? 1 : 0;
            }
        }
        out += fmt::format("press {} night sky {} buildings lit {} props lit {}\n", press, night,
                           buildings > 0 && buildingsLit == buildings ? "all" : buildingsLit == 0 ? "none" : "some",
                           props > 0 && propsLit == props ? "all" : propsLit == 0 ? "none" : "some");
    }
    return out;
}
} // namespace

// The key relights the level, its buildings and its props alike, and back.
TEST(MonsterLevel, TheDeveloperLightingKeyRelightsTheSkyTheBuildingsAndTheProps) {
    const std::filesystem::path dir = test_support::FreshFolder("stomp_lighting_key");
    const std::string out = test_support::RunInChild([&] { return PressTheLightingKey(dir.string()); });
    EXPECT_NE(out.find("press 1 night sky true buildings lit all props lit all\n"), std::string::npos) << out;
    EXPECT_NE(out.find("press 2 night sky false buildings lit none props lit none\n"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}
