#include "core/core_scenes.h"

#include <string>

#include "core/daily_rewards.h"
#include "core/level_loader.h"
#include "core/upgrade_screen.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

engine::GameObject* CreateGameManagerObject() {
    engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"GameManager"});
    if (!object) engine::Log::Error("GameManager template missing");
    return object;
}

void BuildLoadingScene() {
    CreateGameManagerObject();
    engine::GameObject* screen = engine::CreateGameObject("LoadingScreen");
    LevelLoader* loader = screen->AddComponent<LevelLoader>();
    loader->gorl = engine::Ref<engine::GameObject>(engine::CreateGameObject("Gorl", screen));
    loader->gorlGlow = engine::Ref<engine::GameObject>(engine::CreateGameObject("GorlGlow", screen));
}

void BuildMenuMapScene() {
    CreateGameManagerObject();
    engine::GameObject* map = engine::CreateGameObject("MapScreen");
    map->AddComponent("Retention"); // the retention check runs while the map is open

    engine::GameObject* dailyButton = engine::CreateGameObject("DailyButton", map);
    DailyRewardController* daily = dailyButton->AddComponent<DailyRewardController>();
    daily->lockImage = engine::Ref<engine::GameObject>(engine::CreateGameObject("Lock", dailyButton));

    engine::GameObject* dailyWindow = engine::CreateGameObject("DailyRewardWindow", map);
    UIDailyReward* calendar = dailyWindow->AddComponent<UIDailyReward>();
    engine::GameObject* days = engine::CreateGameObject("Days", dailyWindow);
    calendar->rewardsContainer = engine::Ref<engine::GameObject>(days);
    for (int day = 0; day < UIDailyReward::kDays; ++day) {
        engine::GameObject* dayObject = engine::CreateGameObject("Day" + std::to_string(day + 1), days);
        UIDailyRewardWidget* widget = dayObject->AddComponent<UIDailyRewardWidget>();
        widget->day = day;
        widget->frame_ac = engine::Ref<engine::GameObject>(engine::CreateGameObject("FrameActive", dayObject));
        widget->frame_in = engine::Ref<engine::GameObject>(engine::CreateGameObject("FrameInactive", dayObject));
        widget->checkMark = engine::Ref<engine::GameObject>(engine::CreateGameObject("CheckMark", dayObject));
    }
    dailyWindow->SetActive(false);

    engine::GameObject* upgradeWindow = engine::CreateGameObject("UpgradeWindow", map);
    UIUpgradeScreen* upgrades = upgradeWindow->AddComponent<UIUpgradeScreen>();
    engine::GameObject* container = engine::CreateGameObject("Upgrades", upgradeWindow);
    upgrades->upgradeContainer = engine::Ref<engine::GameObject>(container);
    engine::CreateGameObject("UpgradeButton", container)->AddComponent<UIBuyUpgradeWidget>();
    upgradeWindow->SetActive(false);
}

void RegisterCoreScenes(engine::SceneManager& scenes) {
    scenes.Register("LoadingScene", [](engine::World&) { BuildLoadingScene(); });
    scenes.Register("MenuMap", [](engine::World&) { BuildMenuMapScene(); });
}
