// stompville_shots: the game's screenshots for the docs, each staged in a fresh run of the game in
// its window (a child process per picture, so class-wide state starts fresh as in a new launch).
//   stompville_shots OUT_DIR [NAME...]   writes OUT_DIR/<name>.png (every picture, or those named),
//                                        one line per picture on stdout
// Exit status: 0 when every picture was written, 1 otherwise, 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop_run.h"
#include "city/destructibles.h"
#include "city/play_area.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "enemies/boss_manager.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "monster/monster_selector.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "screens/ingame_win.h"
#include "screens/open_lootbox.h"
#include "services/ad_manager.h"
#include "platform/scene/assets.h"
#include "core/daily_rewards.h"
#include "core/saved_state.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "platform/ui/ui_system.h"

namespace {
namespace fs = std::filesystem;

struct Shot {
    std::string name;
    std::string scene;      // "" : a level
    int level = 1;
    int frames = 120;
    int monster = 0;        // the player's monster (MonsterId)
    // Called after each frame of the level (not of the loading scene) with the frames left to the shot.
    std::function<void(engine::World&, int)> stage;
};

bool InLevel(engine::World& world) { return world.activeScene().name().rfind("Level", 0) == 0; }

// The building nearest the camera's line of sight, in front of the camera and within `range`.
BuildingController* BuildingAhead(engine::World& world, float range) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    const glm::vec3 eye = camera->transform().position(), ahead = camera->transform().forward();
    BuildingController* best = nullptr;
    float bestScore = 1e9f;
    for (BuildingController* b : world.FindObjectsOfType<BuildingController>()) {
        const glm::vec3 to = b->transform().position() - eye;
        const float along = glm::dot(to, ahead);
        if (along < 6.0f || along > range || !b->IsAlive()) continue;
        const float off = glm::length(to - ahead * along);
        if (off < bestScore) {
            bestScore = off;
            best = b;
        }
    }
    return best;
}

void Animate(const char* state, int abilityIndex) {
    PlayerColliderScript* body = MonsterSelector::GetColliderScript();
    engine::Animator* animator = body ? body->gameObject()->GetComponent<engine::Animator>() : nullptr;
    if (!animator) return;
    animator->SetInteger("SpecialAbilityIndex", abilityIndex);
    animator->Play(state, 0, 0.0f);
}

std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    shots.push_back({"level_start", "", 2, 160, 0, nullptr});
    shots.push_back({"level_night", "", 3, 160, 1, nullptr});
    // Levels open on their landmarks: some of them as the player first sees them.
    struct Opening { const char* name; int level; };
    for (const Opening o : {Opening{"landmark_clock_tower", 1}, Opening{"landmark_harbour", 4},
                            Opening{"landmark_bridge", 6}, Opening{"landmark_tv_tower", 13}})
        shots.push_back({o.name, "", o.level, 40, 0, nullptr});
    // The first level's clock tower coming down, the monster on the street at its foot.
    Shot tower{"landmark_collapse", "", 1, 200, 0, nullptr};
    tower.stage = [](engine::World& world, int left) {
        engine::GameObject* landmark = world.FindByName("Landmark");
        engine::GameObject* player = MonsterSelector::Player();
        if (!landmark || !player) return;
        const std::vector<BuildingController*> buildings = landmark->GetComponentsInChildren<BuildingController>();
        if (buildings.empty()) return;
        BuildingController* b = buildings.front();
        if (left >= 100) {
            const glm::vec3 at = b->transform().position();
            player->transform().SetPosition({at.x - 3.0f, player->transform().position().y, at.z - 14.0f});
            player->transform().SetRotation(glm::quatLookAt(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
        }
        if (left <= 70 && left >= 25 && left % 15 == 10) b->HandleUpdate(0.26f, glm::vec3(0.0f, 0.0f, 1.0f));
    };
    shots.push_back(tower);
    Shot collapse{"building_collapse", "", 2, 180, 4, nullptr};
    collapse.stage = [](engine::World& world, int left) {
        static engine::Ref<BuildingController> target;
        if (left == 40) target = engine::Ref<BuildingController>(BuildingAhead(world, 40.0f));
        if (left <= 40 && left >= 16 && left % 12 == 4)
            if (BuildingController* b = target.get()) b->HandleUpdate(0.34f, glm::vec3(0.0f, 0.0f, 1.0f));
    };
    shots.push_back(collapse);
    // Each cast goes through the monster body as a button press would; the picture is taken when its
    // effect is under way (`left`: frames before the picture at which the cast starts).
    struct Cast { const char* name; int monster; int abilityIndex; int frames; int left; };
    for (const Cast c : {Cast{"cast_rage", 4, 0, 170, 50}, Cast{"cast_fire_breath", 5, 1, 170, 45},
                         Cast{"cast_meteor_shower", 1, 1, 280, 150}, Cast{"cast_laser_bot", 2, 1, 240, 110},
                         Cast{"cast_triple_shot", 3, 1, 200, 82}}) {
        Shot s{c.name, "", 2, c.frames, c.monster, nullptr};
        const int index = c.abilityIndex, at = c.left;
        s.stage = [index, at](engine::World&, int left) {
            if (left != at) return;
            if (PlayerColliderScript* body = MonsterSelector::GetColliderScript()) body->GoSpecialAbility(index);
        };
        shots.push_back(s);
    }
    // Two enemies set down on the street ahead, in range: their turrets swing round and fire.
    Shot firing{"enemy_firing", "", 2, 170, 0, nullptr};
    firing.stage = [](engine::World&, int left) {
        if (left != 70) return;
        engine::GameObject* player = MonsterSelector::Player();
        if (!player) return;
        const engine::Transform& at = player->transform();
        const glm::vec3 ahead = at.forward(), side = at.right();
        const glm::quat facing = glm::quatLookAt(ahead, glm::vec3(0.0f, 1.0f, 0.0f)); // forward: back at the monster
        engine::Instantiate(engine::TemplateRef{"EnemyTank"}, at.position() + ahead * 8.0f + side * 3.0f, facing);
        engine::Instantiate(engine::TemplateRef{"EnemyApc"}, at.position() + ahead * 6.5f - side * 3.0f, facing);
        engine::Instantiate(engine::TemplateRef{"EnemyHighlight"}, at.position() + ahead * 8.0f + side * 3.0f, facing);
    };
    shots.push_back(firing);
    // The boss level: the boss walks up to the player's monster, raging, while the player swipes at it.
    // The boss's entrance: the camera has swung over to it.
    shots.push_back(Shot{"boss_entrance", "", 5, 95, 0, nullptr});
    Shot boss{"boss_fight", "", 5, 220, 2, nullptr};
    boss.stage = [](engine::World&, int left) {
        PlayerColliderScript* enemy = BossManager::ActiveBoss();
        engine::GameObject* player = MonsterSelector::Player();
        if (!enemy || !player) return;
        if (left == 60) {
            const engine::Transform& at = player->transform();
            enemy->transform().SetPosition(at.position() + at.forward() * 10.0f + at.right() * 2.5f);
            enemy->transform().SetRotation(glm::quatLookAt(at.forward(), glm::vec3(0.0f, 1.0f, 0.0f)));
            enemy->SetRageTime(6.0f);
        }
        if (left == 14) Animate("Attack1", 0);
    };
    shots.push_back(boss);
    // The boss falls near the monster: the slow motion and the blast before the win window.
    // The boss winding up a big attack in front of the player: it pulses red, its name blinks.
    Shot windUp{"boss_windup", "", 5, 220, 2, nullptr};
    windUp.stage = [](engine::World&, int left) {
        PlayerColliderScript* enemy = BossManager::ActiveBoss();
        engine::GameObject* player = MonsterSelector::Player();
        if (!enemy || !player) return;
        if (left == 60) {
            const engine::Transform& at = player->transform();
            enemy->transform().SetPosition(at.position() + at.forward() * 13.0f + at.right() * 4.5f);
            enemy->transform().SetRotation(glm::quatLookAt(-at.forward(), glm::vec3(0.0f, 1.0f, 0.0f)));
        }
        if (left <= 40) enemy->SetBossWarning(1.0f / 3.0f + static_cast<float>(left) / 40.0f * (2.0f / 3.0f));
    };
    shots.push_back(windUp);
    Shot death{"boss_death", "", 5, 240, 2, nullptr};
    death.stage = [](engine::World&, int left) {
        PlayerColliderScript* enemy = BossManager::ActiveBoss();
        engine::GameObject* player = MonsterSelector::Player();
        if (!enemy || !player) return;
        if (left == 70) {
            const engine::Transform& at = player->transform();
            enemy->transform().SetPosition(at.position() + at.forward() * 9.0f + at.right() * 1.5f);
            enemy->transform().SetRotation(glm::quatLookAt(at.forward(), glm::vec3(0.0f, 1.0f, 0.0f)));
        }
        if (left == 20) enemy->DoDamage(enemy->hpMax + 1.0f, "Gorlax");
    };
    shots.push_back(death);
    // The edge of the play area: the monster at the hedge, the hills and a tunnel beyond.
    Shot edge{"city_edge", "", 1, 150, 0, nullptr};
    edge.stage = [](engine::World& world, int left) {
        engine::GameObject* player = MonsterSelector::Player();
        const std::vector<PlayArea*> areas = world.FindObjectsOfType<PlayArea>();
        if (!player || areas.empty() || left < 40) return;
        const glm::vec3 c = areas.front()->transform().position();
        const glm::vec3 at(c.x + 8.0f, player->transform().position().y, c.z + areas.front()->size.y * 0.5f - 5.0f);
        player->transform().SetPosition(at);
        player->transform().SetRotation(glm::quatLookAt(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    };
    shots.push_back(edge);
    // Wading: the monster out in the harbour's water, along the shore.
    Shot wade{"wading", "", 4, 150, 1, nullptr};
    wade.stage = [](engine::World& world, int left) {
        engine::GameObject* player = MonsterSelector::Player();
        const std::vector<PlayArea*> areas = world.FindObjectsOfType<PlayArea>();
        if (!player || areas.empty() || left < 40) return;
        const PlayArea& area = *areas.front();
        const glm::vec3 c = area.transform().position();
        const float z = c.z - area.size.y * 0.5f + 12.0f;
        player->transform().SetPosition({c.x - 30.0f, player->transform().position().y, z});
        player->transform().SetRotation(glm::quatLookAt(glm::vec3(-1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    };
    shots.push_back(wade);
    // The map once the player has closed the calendar that opened itself over it.
    auto closeDaily = [](engine::World& world) {
        if (UIDailyReward* daily = world.FindObjectOfType<UIDailyReward>(true); daily && daily->IsActive()) daily->Hide();
    };
    // The map a few levels in: the first two won (stars on their cards), the monster on the third.
    Shot map{"map", "MenuMap", 1, 90, 0, nullptr};
    map.stage = [closeDaily](engine::World& world, int left) {
        if (left < 40) closeDaily(world);
        if (left != 60) return;
        PersistentDataManager* data = PersistentDataManager::Instance();
        UIMapScreen* screen = world.FindObjectOfType<UIMapScreen>();
        if (!data || !screen || data->levelData.size() < 2) return;
        for (size_t level = 0; level < 2; ++level) {
            PersistentLevelData& saved = data->levelData[level];
            saved.starsEarned[0] = saved.starsEarned[1] = saved.starsEarned[2] = true;
            saved.enemyStarEarned = level == 0;
        }
        data->coinCount = 1250;
        screen->UpdateUI();
    };
    shots.push_back(map);
    // A fresh player's first map visit of the day: the calendar has opened itself.
    shots.push_back({"daily_reward_offer", "MenuMap", 1, 90, 0, nullptr});
    // The banner along the map's bottom, as from the second map visit of a run on.
    Shot banner{"map_banner", "MenuMap", 1, 150, 0, nullptr};
    banner.stage = [closeDaily](engine::World& world, int left) {
        if (left < 100) closeDaily(world);
        if (left == 40)
            if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(); // what the map's ShowADBanner does then
    };
    shots.push_back(banner);
    // The map's play window over the map, for level 1 (the calendar that opened itself closed first).
    Shot play{"play_window", "MenuMap", 1, 90, 0, nullptr};
    play.stage = [closeDaily](engine::World& world, int left) {
        if (left < 50) closeDaily(world);
        if (left != 40) return;
        if (UIWindowPlay* window = world.FindObjectOfType<UIWindowPlay>(true)) window->Init(0, false);
    };
    shots.push_back(play);
    // The daily reward calendar over the map.
    Shot daily{"daily_window", "MenuMap", 1, 90, 0, nullptr};
    daily.stage = [](engine::World& world, int left) {
        if (left != 60) return;
        if (UIDailyReward* window = world.FindObjectOfType<UIDailyReward>(true)) window->Show();
    };
    shots.push_back(daily);
    // The shop and the monster screen over the map, as their buttons open them.
    for (const char* name : {"shop_window", "monsters_window"}) {
        const std::string button = std::string(name) == "shop_window" ? "ShopButton" : "MonstersButton";
        Shot window{name, "MenuMap", 1, 90, 0, nullptr};
        window.stage = [button, closeDaily](engine::World& world, int left) {
            if (left < 50) closeDaily(world);
            if (left != 40) return;
            if (engine::UISystem* ui = world.GetSystem<engine::UISystem>()) ui->ClickPath("MapScreen/SafeArea/BottomBar/Entries/" + button);
        };
        shots.push_back(window);
    }
    shots.push_back({"loading", "LoadingScene", 1, 3, 1, nullptr});
    Shot toast{"hud_toast", "", 1, 120, 0, nullptr};
    toast.stage = [](engine::World& world, int left) {
        if (left > 10) return; // shown again each of the last frames: in full view at the end
        if (UIIngameController* hud = world.FindObjectOfType<UIIngameController>())
            if (UIToastLabel* label = hud->windowCollect.get()) label->ShowToast(AbilityType::Rage, 2);
    };
    shots.push_back(toast);
    Shot win{"win_window", "", 1, 140, 0, nullptr};
    win.stage = [](engine::World& world, int left) {
        if (left != 20) return;
        LevelDataClass::enemiesDestroyed() = LevelDataClass::enemiesCount(); // the assault is over: won
        if (UIIngameWin* w = world.FindObjectOfType<UIIngameWin>(true)) {
            w->Show("Timer");
            w->SkipReveal(); // the sheet once its show is over (a press skips to it)
        }
    };
    shots.push_back(win);
    // The win window's show under way: stars dropping in, the total not counted yet.
    Shot stars{"win_stars", "", 1, 140, 0, nullptr};
    stars.stage = [](engine::World& world, int left) {
        if (left != 60) return;
        LevelDataClass::enemiesDestroyed() = LevelDataClass::enemiesCount();
        if (LevelManager* session = LevelManager::Instance())
            if (const Level* level = session->GetCurrentLevel())
                for (const LevelTask& task : level->tasks)
                    if (task.type != LevelTaskType::None) session->stats[static_cast<size_t>(task.type)] = task.GetCount();
        if (UIIngameWin* w = world.FindObjectOfType<UIIngameWin>(true)) w->Show("Timer");
    };
    shots.push_back(stars);
    // A lootbox opening: the chest mid-burst, then its rewards popping in.
    for (const auto& [name, shownFor] : {std::pair<const char*, int>{"lootbox_burst", 50}, {"lootbox_rewards", 100}}) {
        Shot box{name, "", 1, 120 + shownFor, 0, nullptr};
        box.stage = [shownFor = shownFor](engine::World& world, int left) {
            if (left != shownFor) return;
            auto* window = world.FindObjectOfType<UIIngameOpenLootbox>(true);
            const Lootbox* gold = engine::Asset<Lootbox>("lootboxes/Gold").get();
            if (!window || !gold) return;
            Lootbox box = *gold;
            box.lootboxType = LootboxType::CollectOnly; // opens at once, no video
            window->lootbox = box;
            window->Show();
        };
        shots.push_back(box);
    }
    // Rads caught near the monster on their way to the counter.
    Shot rads{"rads_flight", "", 2, 160, 0, nullptr};
    rads.stage = [](engine::World&, int left) {
        if (left > 30 || left % 5 != 0) return;
        UIIngameController* hud = UIIngameController::Find();
        PlayerColliderScript* body = MonsterSelector::GetColliderScript();
        PersistentDataManager* saved = PersistentDataManager::InstanceOrNull();
        if (!hud || !body || !saved) return;
        saved->coinCount = SaturatingAdd(saved->coinCount, 1); // a pick-up's catch, as BonusCollector books it
        hud->RadsFlyFrom(body->transform().position() + glm::vec3(0.0f, 2.0f, 0.0f), 1);
        hud->UpdateCoins();
    };
    shots.push_back(rads);
    Shot pause{"pause_window", "", 1, 90, 0, nullptr};
    pause.stage = [](engine::World& world, int left) {
        if (left != 30) return;
        if (engine::UISystem* ui = world.GetSystem<engine::UISystem>()) ui->ClickPath("IngameUI/SafeArea/PauseButton");
    };
    shots.push_back(pause);
    return shots;
}

int RunShot(const Shot& shot, const fs::path& out, const fs::path& data) {
    std::fflush(stdout); // the child must not print what the parent has buffered
    const pid_t pid = fork();
    if (pid == 0) {
        engine::LaunchOptions options;
        options.screenshot = (out / (shot.name + ".png")).string();
        options.dataDir = data.string();
        options.mode = "hard1";
        options.frames = shot.frames;
        if (!shot.scene.empty()) options.scene = shot.scene;
        else options.level = shot.level;
        DesktopRunHooks hooks;
        bool chosen = false;
        hooks.afterFrame = [&](engine::World& world, int64_t frame) {
            // The choice is made before the level's selector shows a monster.
            if (!chosen)
                if (PersistentDataManager* saved = PersistentDataManager::InstanceOrNull()) {
                    saved->selectedMonster = shot.monster;
                    chosen = true;
                }
            const bool staged = shot.scene.empty() ? InLevel(world) : world.activeScene().name() == shot.scene;
            if (staged && shot.stage) shot.stage(world, static_cast<int>(shot.frames - frame));
        };
        const DesktopRunSummary s = RunDesktop(options, hooks);
        _exit(s.windowOpened && s.screenshotWritten ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]).rfind("-", 0) == 0) {
        std::fprintf(stderr, "usage: stompville_shots OUT_DIR [NAME...] (writes the docs' screenshots as PNG files)\n");
        return 2;
    }
    std::vector<std::string> wanted(argv + 2, argv + argc);
    const std::vector<Shot> all = Shots();
    for (const std::string& name : wanted)
        if (std::none_of(all.begin(), all.end(), [&](const Shot& s) { return s.name == name; })) {
            std::fprintf(stderr, "stompville_shots: no picture named %s\n", name.c_str());
            return 2;
        }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    const fs::path data = fs::temp_directory_path() / ("stompville_shots_" + std::to_string(getpid()));
    int failed = 0;
    for (const Shot& shot : all) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), shot.name) == wanted.end()) continue;
        fs::remove_all(data, ec);
        const int rc = RunShot(shot, out, data);
        std::printf("%s %s\n", (out / (shot.name + ".png")).c_str(), rc == 0 ? "written" : "FAILED");
        failed += rc == 0 ? 0 : 1;
    }
    fs::remove_all(data, ec);
    return failed ? 1 : 0;
}
