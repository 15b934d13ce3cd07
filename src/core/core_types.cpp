/*
 * Binds the core's C++ types to the string names under which the scene layer's reflection knows
 * them. One function makes a single unconditional pass: shared record types and the window base
 * first, then the components. Each call chain pairs a string with a member pointer, so data can
 * set a field and an operation can be run by name. No game state is read or changed here; the
 * result is the filled registry that scenes and templates depend on.
 */
#include "core/core_types.h"

#include "core/daily_rewards.h"
#include "core/game_manager.h"
#include "core/base_window.h"
#include "core/level_controller.h"
#include "core/level_loader.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrade_screen.h"
#include "core/upgrades.h"
#include "platform/scene/reflect.h"

// The quoted names are the contract with authored data, while the member pointers are checked by
// the compiler. Renaming a C++ member is therefore harmless if its string stays, but changing a
// string cuts off data that still uses the old one. A new field must be added here before it can
// be set by name.
void RegisterCoreTypes() {
    using engine::RegisterComponent;
    using engine::RegisterRecord;
    RegisterSettingsRecordTypes();
    RegisterWindowBaseType(); // the map's windows build on it

    // Registered as a record rather than a component: it lists fields and no operations.
    RegisterRecord<Upgrade>("Upgrade")
        .Field("type", &Upgrade::type)
        .Field("icon", &Upgrade::icon)
        .Field("unit", &Upgrade::unit)
        .Field("title", &Upgrade::title)
        .Field("description", &Upgrade::description)
        .Field("descriptionMax", &Upgrade::descriptionMax)
        .Field("masterUpgrade", &Upgrade::masterUpgrade)
        .Field("values", &Upgrade::values)
        .Field("prices", &Upgrade::prices);

    // This component name is separate from the template name that CreateGameManagerObject()
    // instantiates, although both are spelled "GameManager".
    RegisterComponent<GameManager>("GameManager")
        .Field("cheatMode", &GameManager::cheatMode)
        .Field("adVideoInProgress", &GameManager::adVideoInProgress)
        .Field("monsterData", &GameManager::monsterData)
        .Field("renderMode", &GameManager::renderMode)
        .Field("saleData", &GameManager::saleData)
        .Operation("ChangeMonster", &GameManager::ChangeMonster)
        .Operation("UnlockDefaultMonsters", &GameManager::UnlockDefaultMonsters);

    // The name and the method can differ: running "LoadLevel" calls LoadLevelOperation, not a
    // method called LoadLevel.
    RegisterComponent<LevelManager>("LevelManager")
        .Field("initialRageCount", &LevelManager::initialRageCount)
        .Field("initialFirebreathCount", &LevelManager::initialFirebreathCount)
        .Field("initialCoinCount", &LevelManager::initialCoinCount)
        .Field("enemiesSubtract", &LevelManager::enemiesSubtract)
        .Field("levels", &LevelManager::levels)
        .Field("currentLevel", &LevelManager::currentLevel)
        .Field("showBossLevels", &LevelManager::showBossLevels)
        .Operation("LoadLevel", &LevelManager::LoadLevelOperation)
        .Operation("ReloadLevel", &LevelManager::ReloadLevel)
        .Operation("LoadNextLevel", &LevelManager::LoadNextLevel)
        .Operation("LoadMenu", &LevelManager::LoadMenu)
        .Operation("UnlockNextLevel", &LevelManager::UnlockNextLevel);

    // The saved fields come from the state file, not from scenes.
    RegisterComponent<PersistentDataManager>("PersistentDataManager")
        .Operation("Save", &PersistentDataManager::SaveOperation)
        .Operation("ResetSavedData", &PersistentDataManager::ResetSavedDataOperation)
        .Operation("FillInitialData", &PersistentDataManager::FillInitialData);

    // Only the upgrade list is exposed, with no operations.
    RegisterComponent<UpgradesManager>("UpgradesManager").Field("upgrades", &UpgradesManager::upgrades);

    // BuildLoadingScene() assigns the first four fields directly in code, so that scene doesn't go
    // through these names for them.
    RegisterComponent<LevelLoader>("LevelLoader")
        .Field("progressBar", &LevelLoader::progressBar)
        .Field("loadingText", &LevelLoader::loadingText)
        .Field("gorl", &LevelLoader::gorl)
        .Field("gorlGlow", &LevelLoader::gorlGlow)
        .Field("progress", &LevelLoader::progress);

    // "OnUpdateLighting" runs OnUpdateLightingValue, so search for the string as well when
    // changing that method.
    RegisterComponent<LevelController>("LevelController")
        .Field("dayLightColor", &LevelController::dayLightColor)
        .Field("nightLightColor", &LevelController::nightLightColor)
        .Field("nightFogColor", &LevelController::nightFogColor)
        .Field("nightAmbientColor", &LevelController::nightAmbientColor)
        .Field("modifyScene", &LevelController::modifyScene)
        .Operation("OnUpdateLighting", &LevelController::OnUpdateLightingValue);

    // The map screen key here is "uiMapScreen", whereas the daily reward types use "_uiMapScreen";
    // the two spellings are not interchangeable.
    RegisterComponent<UIBuyUpgradeWidget>("UIBuyUpgradeWidget")
        .Field("progressImage", &UIBuyUpgradeWidget::progressImage)
        .Field("buyButton", &UIBuyUpgradeWidget::buyButton)
        .Field("priceText", &UIBuyUpgradeWidget::priceText)
        .Field("levelText", &UIBuyUpgradeWidget::levelText)
        .Field("uiMapScreen", &UIBuyUpgradeWidget::uiMapScreen)
        .Field("upgrade", &UIBuyUpgradeWidget::upgrade)
        .Field("title", &UIBuyUpgradeWidget::title)
        .Field("icon", &UIBuyUpgradeWidget::icon)
        .Operation("OnBuyPressed", &UIBuyUpgradeWidget::OnBuyPressed)
        .Operation("UpdateUI", &UIBuyUpgradeWidget::UpdateUI);

    // Show, Hide and OnClick are not repeated because RegisterWindowBaseType() registers them on
    // the base named here. Show and Hide are virtual, so calling them through the base's member
    // pointers reaches an override in the derived window.
    RegisterComponent<UIUpgradeScreen>("UIUpgradeScreen")
        .Base<UIBaseWindow>()
        .Field("upgradeContainer", &UIUpgradeScreen::upgradeContainer)
        .Operation("UpdateUI", &UIUpgradeScreen::UpdateUI);

    // The leading underscore is part of the key.
    RegisterComponent<DailyRewardController>("DailyRewardController")
        .Field("_uiMapScreen", &DailyRewardController::_uiMapScreen)
        .Field("lockImage", &DailyRewardController::lockImage)
        .Field("cooldownText", &DailyRewardController::cooldownText)
        .Operation("CheckRewards", &DailyRewardController::CheckRewards);

    RegisterComponent<UIDailyRewardWidget>("UIDailyRewardWidget")
        .Field("day", &UIDailyRewardWidget::day)
        .Field("frame_ac", &UIDailyRewardWidget::frame_ac)
        .Field("frame_in", &UIDailyRewardWidget::frame_in)
        .Field("colorTaken", &UIDailyRewardWidget::colorTaken)
        .Field("colorCurrent", &UIDailyRewardWidget::colorCurrent)
        .Field("colorNext", &UIDailyRewardWidget::colorNext)
        .Field("dayText", &UIDailyRewardWidget::dayText)
        .Field("valueText", &UIDailyRewardWidget::valueText)
        .Field("checkMark", &UIDailyRewardWidget::checkMark);

    // Also a window, so an open one is counted by UIBaseWindow's shared clock state;
    // "OnCollectPressed" is the one operation it adds.
    RegisterComponent<UIDailyReward>("UIDailyReward")
        .Base<UIBaseWindow>()
        .Field("_uiMapScreen", &UIDailyReward::_uiMapScreen)
        .Field("rewardsContainer", &UIDailyReward::rewardsContainer)
        .Operation("OnCollectPressed", &UIDailyReward::OnCollectPressed);
}
