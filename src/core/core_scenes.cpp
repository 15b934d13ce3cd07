#include "core/core_scenes.h"

#include <string>

#include "core/daily_rewards.h"
#include "core/level_loader.h"
#include "core/upgrade_screen.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "core/base_window.h"

engine::GameObject* CreateGameManagerObject() {
    engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"GameManager"});
    if (!object) engine::Log::Error("GameManager template missing");
    return object;
}

namespace {
template <class T> T* AddChild(engine::GameObject* parent, const char* name) {
    return engine::CreateGameObject(name, parent)->AddComponent<T>();
}
void Bind(engine::Button* button, engine::Object* target, const char* operation) {
    button->onClick.bindings.push_back(engine::UIBinding{engine::Ref<engine::Object>(target), operation});
}
} // namespace

void BuildLoadingScene() {
    CreateGameManagerObject();
    engine::GameObject* screen = engine::CreateGameObject("LoadingScreen");
    screen->AddComponent<engine::Canvas>();
    LevelLoader* loader = screen->AddComponent<LevelLoader>();
    loader->progressBar = engine::Ref<engine::Slider>(AddChild<engine::Slider>(screen, "ProgressBar"));
    loader->loadingText = engine::Ref<engine::Text>(AddChild<engine::Text>(screen, "Caption"));
    loader->gorl = engine::Ref<engine::RectTransform>(AddChild<engine::RectTransform>(screen, "Gorl"));
    loader->gorlGlow = engine::Ref<engine::RectTransform>(AddChild<engine::RectTransform>(screen, "GorlGlow"));
}

void BuildMenuMapScene() {
    // The map starts with the clock running: a level's exit buttons leave its level-end window counted.
    UIBaseWindow::ResetTimeStoppedCounter();
    engine::Time::SetTimeScale(1.0f);
    CreateGameManagerObject();
    engine::GameObject* map = engine::CreateGameObject("MapScreen");
    map->AddComponent<engine::Canvas>();
    map->AddComponent("Retention"); // the retention check runs while the map is open

    engine::GameObject* dailyButton = engine::CreateGameObject("DailyButton", map);
    DailyRewardController* daily = dailyButton->AddComponent<DailyRewardController>();
    engine::GameObject* lock = engine::CreateGameObject("Lock", dailyButton);
    daily->lockImage = engine::Ref<engine::GameObject>(lock);
    daily->cooldownText = engine::Ref<engine::Text>(AddChild<engine::Text>(lock, "Countdown"));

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
        widget->dayText = engine::Ref<engine::Text>(AddChild<engine::Text>(dayObject, "DayText"));
        widget->valueText = engine::Ref<engine::Text>(AddChild<engine::Text>(dayObject, "ValueText"));
        widget->checkMark = engine::Ref<engine::GameObject>(engine::CreateGameObject("CheckMark", dayObject));
    }
    Bind(AddChild<engine::Button>(dailyWindow, "CollectButton"), calendar, "OnCollectPressed");
    dailyWindow->SetActive(false);

    engine::GameObject* upgradeWindow = engine::CreateGameObject("UpgradeWindow", map);
    UIUpgradeScreen* upgrades = upgradeWindow->AddComponent<UIUpgradeScreen>();
    upgradeWindow->AddComponent<engine::ScrollRect>();
    engine::GameObject* container = engine::CreateGameObject("Upgrades", upgradeWindow);
    upgrades->upgradeContainer = engine::Ref<engine::GameObject>(container);
    engine::GameObject* buttonObject = engine::CreateGameObject("UpgradeButton", container);
    buttonObject->AddComponent<engine::Button>();
    UIBuyUpgradeWidget* button = buttonObject->AddComponent<UIBuyUpgradeWidget>();
    button->progressImage = engine::Ref<engine::Image>(AddChild<engine::Image>(buttonObject, "Progress"));
    button->icon = engine::Ref<engine::Image>(AddChild<engine::Image>(buttonObject, "Icon"));
    button->title = engine::Ref<engine::Text>(AddChild<engine::Text>(buttonObject, "Title"));
    button->levelText = engine::Ref<engine::Text>(AddChild<engine::Text>(buttonObject, "Level"));
    button->priceText = engine::Ref<engine::Text>(AddChild<engine::Text>(buttonObject, "Price"));
    engine::Button* buy = AddChild<engine::Button>(buttonObject, "Buy");
    button->buyButton = engine::Ref<engine::Button>(buy);
    Bind(buy, button, "OnBuyPressed");
    Bind(AddChild<engine::Button>(upgradeWindow, "CloseButton"), upgrades, "Hide");
    upgradeWindow->SetActive(false);
}

void RegisterCoreScenes(engine::SceneManager& scenes) {
    scenes.Register("LoadingScene", [](engine::World&) { BuildLoadingScene(); });
    scenes.Register("MenuMap", [](engine::World&) { BuildMenuMapScene(); });
}
