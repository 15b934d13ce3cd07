// The whole program, headless, in the shipped first level: every monster of the roster casts its
// special ability through the HUD's ability button, spends one charge and brings down a building of
// the level's city without hurting itself.
#include <gtest/gtest.h>

#include "support/child_process.h"

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/game_setup.h"
#include "city/destructibles.h"
#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "hud/ingame_controller.h"
#include "monster/player_collider_script.h"
#include "monster/player_user_control.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "platform/ui/graphic.h"

namespace {
// Other destructible kinds share this controller class, so the kind is tested as well as being
// alive.
int StandingBuildings() {
    int standing = 0;
    for (BuildingController* building : engine::FindObjectsOfType<BuildingController>())
        if (building->objectType == LevelTaskType::Buildings && building->IsAlive()) ++standing;
    return standing;
}

std::string CountShown(const UIIngameController& hud) {
    std::vector<engine::Text*> texts;
    hud.fireBreathButton->gameObject()->GetComponentsInChildren(texts, true);
    for (engine::Text* text : texts)
        if (text->gameObject()->name() == "Count") return text->text;
    // The placeholder matches no expected count, so a missing label fails the test with readable
    // output.
    return "?";
}

// Casts the selected monster's special ability in front of a standing building; one fact per line.
std::string CastInLevelOne(const std::string& dataDir, int monster) {
    // Each early return below gives a short reason instead of the facts. The caller finds none of
    // its expected lines in it and prints it with the failure.
    engine::LaunchOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.level = 1;
    options.mode = "normal";
    ConfigureGame(options);
    engine::World world;
    StartGame(world, options);
    auto tick = [&world](int frames) { for (int i = 0; i < frames; ++i) world.Tick(1.0 / 60.0); };
    // Waits at most 600 frames, 10 seconds of game time, for the level to become active, then
    // gives it three more frames to settle.
    for (int i = 0; i < 600 && world.activeScene().name() != "Level01"; ++i) tick(1);
    tick(3);
    GameManager* game = GameManager::Instance();
    PersistentDataManager* data = PersistentDataManager::Instance();
    UIIngameController* hud = engine::FindObjectOfType<UIIngameController>();
    if (!game || !data || !hud) return "no level";
    game->ChangeMonster(monster);
    tick(3);
    PlayerColliderScript* body = engine::FindObjectOfType<PlayerColliderScript>();
    // Confirms that the change took effect; otherwise the facts would describe a different
    // monster.
    if (!body || body->settingsRecord().id != static_cast<MonsterId>(monster)) return "monster not selected";

    // The standing building nearest to the monster, approached from the monster's side.
    const glm::vec3 start = body->transform().position();
    BuildingController* target = nullptr;
    for (BuildingController* building : engine::FindObjectsOfType<BuildingController>()) {
        if (building->objectType != LevelTaskType::Buildings || !building->IsAlive()) continue;
        if (!target || glm::distance(building->transform().position(), start) <
                           glm::distance(target->transform().position(), start))
            target = building;
    }
    if (!target) return "no building";
    const glm::vec3 at = target->transform().position();
    glm::vec3 away = start - at;
    away.y = 0.0f;
    // A monster standing almost on the building's centre gives no usable direction, and
    // normalizing a zero vector would divide by zero, so a fixed direction is used.
    away = glm::length(away) > 0.01f ? glm::normalize(away) : glm::vec3(0, 0, -1);
    // The spot lies 6.5 units from the building's centre, at height 0. A building at (10, 3, 0)
    // and a monster at (20, 0, 0) give the direction (1, 0, 0) and the spot (16.5, 0, 0).
    const glm::vec3 spot = glm::vec3(at.x, 0.0f, at.z) + away * 6.5f;
    body->transform().SetPosition(spot);
    // Since `away` points from building to monster, looking along its opposite faces the building.
    body->transform().LookAt(body->transform().position() - away);
    // Standing still: only the ability can reach the building.
    if (auto* control = engine::FindObjectOfType<PlayerUserControl>()) control->SetEnabled(false);
    tick(2);

    std::vector<std::string> facts;
    const int before = StandingBuildings();
    const float health = body->hpAmount;
    // Starting with two charges leaves one after the press, which tells a single spend from none
    // and from spending everything.
    data->SetSpecialAbilityCount(2);
    hud->UpdateSpecialAbilityButton();
    hud->fireBreathButton->Press();
    // Read before any further frame, so both the stored count and the label must change within the
    // press itself.
    facts.push_back(fmt::format("charges {} shown {}", data->SpecialAbilityCount(), CountShown(*hud)));
    // Allows up to 720 frames, 12 seconds, and stops as soon as the number of standing buildings
    // changes.
    for (int i = 0; i < 60 * 12 && StandingBuildings() == before; ++i) tick(1);
    facts.push_back(fmt::format("felled {}", before - StandingBuildings() >= 1));
    // Checks the chosen building itself, since the count alone would also accept another one
    // falling. The small distance tolerance shows that the monster did not walk into it.
    facts.push_back(fmt::format("target down {} standing still {}", !target->IsAlive(),
                                glm::distance(body->transform().position(), spot) < 0.01f));
    for (int i = 0; i < 60 * 10; ++i) tick(1); // the ability runs its course
    // Exact equality is intended: even slight damage during the cast or the 10 seconds after it
    // must show.
    facts.push_back(fmt::format("unhurt {}", body->hpAmount == health));
    // Taken after the ability has had time to finish, so a time scale or physics step left altered
    // by it would appear here.
    facts.push_back(fmt::format("time {:.2f} step {:.3f}", engine::Time::timeScale(), engine::Time::fixedDeltaTime()));
    facts.push_back(fmt::format("buttons {}", hud->fireBreathButton->interactable && hud->rageButton->interactable));
    std::string out;
    for (const auto& f : facts) out += f + "\n";
    return out;
}

// Each cast gets its own process, so static state left by one game cannot reach the next; the
// facts come back as text.
std::string RunInChild(const std::string& dataDir, int monster) {
    return test_support::RunInChild([&] { return CastInLevelOne(dataDir, monster); });
}
} // namespace

TEST(AbilitiesLevel, EveryMonsterCastsItsSpecialAbilityFromTheHudAndFellsABuilding) {
    engine::Log::SetConsoleEnabled(false);
    for (int monster = 0; monster < 6; ++monster) {
        SCOPED_TRACE(monster);
        // The process id and monster number give each run its own data directory, so parallel test
        // runs do not share saved data.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          fmt::format("stomp_abilities_level_{}_{}", ::getpid(), monster);
        // Clears leftovers from an earlier run with the same process id, so that old saves cannot
        // affect the result.
        std::filesystem::remove_all(dir);
        const std::string out = RunInChild(dir.string(), monster);
        // The line break is part of the searched text, so a label showing 10 would not pass as 1.
        EXPECT_NE(out.find("charges 1 shown 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("felled true\n"), std::string::npos) << out;
        EXPECT_NE(out.find("target down true standing still true\n"), std::string::npos) << out;
        EXPECT_NE(out.find("unhurt true\n"), std::string::npos) << out;
        EXPECT_NE(out.find("time 1.00 step 0.020\n"), std::string::npos) << out;
        EXPECT_NE(out.find("buttons true\n"), std::string::npos) << out;
        std::filesystem::remove_all(dir);
    }
    engine::Log::SetConsoleEnabled(true);
}
