/*
 * Makes the screens' windows and widgets known to the engine's reflection by pairing strings with
 * C++ types, fields and methods. One pass through a single function does it all: each chain names
 * a type, then its base where it has one, then the fields and operations that can be reached by
 * name. A base registered here comes ahead of the types that extend it, and the lootbox row record
 * ahead of the window that holds a list of it. Looking up these names can only succeed once the
 * pass has run.
 */
#include "screens/screen_types.h"

#include "platform/scene/reflect.h"
#include "core/upgrade_screen.h"
#include "screens/ingame_end.h"
#include "screens/task_stat_widget.h"
#include "screens/ingame_win.h"
#include "screens/loot_records.h"
#include "screens/open_lootbox.h"
#include "screens/watch_reward.h"
#include "screens/map_screen.h"
#include "screens/map_windows.h"
#include "screens/menu_widgets.h"
#include "screens/monster_screens.h"
#include "screens/scene_music.h"
#include "screens/shop_screen.h"

// A lookup by name sees the strings, not the C++ identifiers. Renaming a member in its class stops
// this code compiling until the pointer is changed, but the string stays as it was; changing the
// string cuts off whatever still uses the old name. A new field or handler that must be reached by
// name needs its own line here, and has to be accessible from this free function.
void RegisterScreenTypes() {
    using engine::RegisterComponent;
    RegisterComponent<UITaskStatWidget>("UITaskStatWidget")
        .Field("taskText", &UITaskStatWidget::taskText)
        .Field("incomeText", &UITaskStatWidget::incomeText)
        .Field("imgTask", &UITaskStatWidget::imgTask)
        .Field("doneImage", &UITaskStatWidget::doneImage)
        .Field("failedImage", &UITaskStatWidget::failedImage)
        .Field("starImage", &UITaskStatWidget::starImage);
    // Only the base is named, so whatever can be set or called by name on this window comes from
    // UIBaseWindow's registration.
    RegisterComponent<UINoVideo>("UINoVideo").Base<UIBaseWindow>();
    RegisterComponent<UIIngameEnd>("UIIngameEnd")
        .Base<UIBaseWindow>()
        .Field("frameWin", &UIIngameEnd::frameWin)
        .Field("frameLose", &UIIngameEnd::frameLose)
        .Field("nextButton", &UIIngameEnd::nextButton)
        .Operation("LevelRestart", &UIIngameEnd::LevelRestart)
        .Operation("LevelEnd", &UIIngameEnd::LevelEnd)
        .Operation("OnContinue", &UIIngameEnd::OnContinue);
    // The bases run from UIIngameWin through UIIngameEnd to UIBaseWindow. That is why nextButton
    // and LevelEnd are not listed again: they come through Base, and without that call only the
    // entries below would be tied to this type.
    RegisterComponent<UIIngameWin>("UIIngameWin")
        .Base<UIIngameEnd>()
        .Field("x3Button", &UIIngameWin::x3Button)
        .Field("lootboxButton", &UIIngameWin::lootboxButton)
        .Field("tasksGrid", &UIIngameWin::tasksGrid)
        .Field("totalText", &UIIngameWin::totalText)
        .Field("windowRateUS", &UIIngameWin::windowRateUS)
        .Operation("OnClickX3", &UIIngameWin::OnClickX3)
        .Operation("OnClickRateUs", &UIIngameWin::OnClickRateUs)
        .Operation("OnClickNoThanks", &UIIngameWin::OnClickNoThanks);

    // Kept ahead of the lootbox row record and window below, so the loot types are already
    // registered when those lines run.
    RegisterLootRecordTypes();
    // The revive window below builds on this type and shares its askUI and continueUI entries. The
    // lootbox window has two fields of the same names but derives straight from UIBaseWindow, so
    // it has to register its own.
    RegisterComponent<UIWindowWatchReward>("UIWindowWatchReward")
        .Base<UIBaseWindow>()
        .Field("askUI", &UIWindowWatchReward::askUI)
        .Field("continueUI", &UIWindowWatchReward::continueUI)
        .Operation("InitUI", &UIWindowWatchReward::InitUI)
        .Operation("OnWatchClick", &UIWindowWatchReward::OnWatchClick)
        .Operation("OnContinue", &UIWindowWatchReward::OnContinue);
    // The inherited continueUI and this type's continueButton are separate entries. OnTimerTick is
    // listed in the same way as the click handlers, so it too can be invoked by name.
    RegisterComponent<UIIngameRevive>("UIIngameRevive")
        .Base<UIWindowWatchReward>()
        .Field("timerText", &UIIngameRevive::timerText)
        .Field("continueButton", &UIIngameRevive::continueButton)
        .Field("rewardedButton", &UIIngameRevive::rewardedButton)
        .Field("loadingAdsText", &UIIngameRevive::loadingAdsText)
        .Field("revivesRemainingText", &UIIngameRevive::revivesRemainingText)
        .Operation("OnReviveClick", &UIIngameRevive::OnReviveClick)
        .Operation("OnRewardedClick", &UIIngameRevive::OnRewardedClick)
        .Operation("OnClose", &UIIngameRevive::OnClose)
        .Operation("DoNotRevive", &UIIngameRevive::DoNotRevive)
        .Operation("OnTimerTick", &UIIngameRevive::OnTimerTick);
    // A record, not a component: the rows live by value in the window's rewardUI vector. Only the
    // kind and the row object have names; count, item and text are worked out at run time. The
    // registered name drops the enclosing class, so another record must not claim plain
    // LootboxUIEntity.
    engine::RegisterRecord<UIIngameOpenLootbox::LootboxUIEntity>("LootboxUIEntity")
        .Field("bonusType", &UIIngameOpenLootbox::LootboxUIEntity::bonusType)
        .Field("ui", &UIIngameOpenLootbox::LootboxUIEntity::ui);
    // The lootbox member has no entry because it changes during play: the pick-up sets it and
    // paying empties it. ApplyRewards has none either, so a button can be bound to OnCollect but
    // not directly to the payment. A button bound to OnClose skips to the end while the box is
    // opening, so closing then takes another press.
    RegisterComponent<UIIngameOpenLootbox>("UIIngameOpenLootbox")
        .Base<UIBaseWindow>()
        .Field("askUI", &UIIngameOpenLootbox::askUI)
        .Field("continueUI", &UIIngameOpenLootbox::continueUI)
        .Field("askWatchUI", &UIIngameOpenLootbox::askWatchUI)
        .Field("askCollectUI", &UIIngameOpenLootbox::askCollectUI)
        .Field("rewardUI", &UIIngameOpenLootbox::rewardUI)
        .Field("chest", &UIIngameOpenLootbox::chest)
        .Field("chestLid", &UIIngameOpenLootbox::chestLid)
        .Field("chestFlash", &UIIngameOpenLootbox::chestFlash)
        .Operation("ResetUI", &UIIngameOpenLootbox::ResetUI)
        .Operation("OnClose", &UIIngameOpenLootbox::OnClose)
        .Operation("OnCollect", &UIIngameOpenLootbox::OnCollect)
        .Operation("OnRewardedClick", &UIIngameOpenLootbox::OnRewardedClick);
    // Small widgets.
    RegisterComponent<UITabSelectorWidget>("UITabSelectorWidget")
        .Field("tabPanels", &UITabSelectorWidget::tabPanels)
        .Field("tabs", &UITabSelectorWidget::tabs)
        .Operation("ChangeTab", &UITabSelectorWidget::ChangeTab)
        .Operation("DoChangeTab", &UITabSelectorWidget::DoChangeTab)
        .Operation("RefreshTab", &UITabSelectorWidget::RefreshTab);
    // UITabSelectorWidget has a RefreshTab operation too. Each entry belongs to its own type and
    // points to that class's method.
    RegisterComponent<UITabsWidget>("UITabsWidget")
        .Field("backImg", &UITabsWidget::backImg)
        .Operation("RefreshTab", &UITabsWidget::RefreshTab);
    RegisterComponent<ContentScrollerWidget>("ContentScrollerWidget")
        .Field("gridScrollRight", &ContentScrollerWidget::gridScrollRight)
        .Field("gridScrollLeft", &ContentScrollerWidget::gridScrollLeft)
        .Field("scrollRect", &ContentScrollerWidget::scrollRect)
        .Operation("OnScrollRightPressed", &ContentScrollerWidget::OnScrollRightPressed)
        .Operation("OnScrollLeftPressed", &ContentScrollerWidget::OnScrollLeftPressed);
    RegisterComponent<UIImageChanger>("UIImageChanger")
        .Field("place", &UIImageChanger::place)
        .Operation("UpdateSprite", &UIImageChanger::UpdateSprite);
    // One operation serves both directions; soundOn and soundOff are fields, not handlers.
    RegisterComponent<UISoundToggle>("UISoundToggle")
        .Field("soundOn", &UISoundToggle::soundOn)
        .Field("soundOff", &UISoundToggle::soundOff)
        .Operation("OnToggleSound", &UISoundToggle::OnToggleSound);
    RegisterComponent<UIRenderModeButton>("UIRenderModeButton").Operation("OnClick", &UIRenderModeButton::OnClick);
    RegisterComponent<Gradient2>("Gradient2")
        .Field("GradientType", &Gradient2::GradientType)
        .Field("Offset", &Gradient2::Offset)
        .Field("StartColor", &Gradient2::StartColor)
        .Field("EndColor", &Gradient2::EndColor);
    // Registered for its name alone, with no field to set and no operation to call.
    RegisterComponent<SetCanvasBounds>("SetCanvasBounds");
    RegisterComponent<UIFitInParent>("UIFitInParent").Field("margin", &UIFitInParent::margin);
    // An empty music leaves the choice to TrackFor, which gives music_day when there is no current
    // level. A name set here is used as it stands, without looking at the level. The private
    // m_started latch has no entry, since it only records that this component has acted.
    RegisterComponent<SceneMusic>("SceneMusic").Field("music", &SceneMusic::music);

    // The map and its windows.
    RegisterComponent<UIWindowNoCoins>("UIWindowNoCoins")
        .Base<UIBaseWindow>()
        .Field("windowShop", &UIWindowNoCoins::windowShop)
        .Operation("OpenShop", &UIWindowNoCoins::OpenShop);
    RegisterComponent<UIWindowLocked>("UIWindowLocked")
        .Base<UIBaseWindow>()
        .Field("mapscreen", &UIWindowLocked::mapscreen)
        .Field("windowNoCoins", &UIWindowLocked::windowNoCoins)
        .Field("levelUnlockButtonText", &UIWindowLocked::levelUnlockButtonText)
        .Field("unlockText", &UIWindowLocked::unlockText)
        .Operation("UpdateLocker", &UIWindowLocked::UpdateLocker)
        .Operation("UnlockPressed", &UIWindowLocked::UnlockPressed);
    // Nothing checks that a string and its pointer agree: pairing "starsHM1" with the starsHM2
    // member would still compile. Take care with the parallel hard mode entries, where the locker,
    // text, stars and start operation each come once for mode 1 and once for mode 2.
    RegisterComponent<UIWindowPlay>("UIWindowPlay")
        .Base<UIBaseWindow>()
        .Field("mapscreen", &UIWindowPlay::mapscreen)
        .Field("windowNoCoins", &UIWindowPlay::windowNoCoins)
        .Field("hardmode1Locker", &UIWindowPlay::hardmode1Locker)
        .Field("hardmode2Locker", &UIWindowPlay::hardmode2Locker)
        .Field("hardmode1Text", &UIWindowPlay::hardmode1Text)
        .Field("hardmode2Text", &UIWindowPlay::hardmode2Text)
        .Field("starsTier1", &UIWindowPlay::starsTier1)
        .Field("starsTier2", &UIWindowPlay::starsTier2)
        .Field("starsTier3", &UIWindowPlay::starsTier3)
        .Field("starsHM1", &UIWindowPlay::starsHM1)
        .Field("starsHM2", &UIWindowPlay::starsHM2)
        .Field("freeplayLocker", &UIWindowPlay::freeplayLocker)
        .Field("freeplayPriceText", &UIWindowPlay::freeplayPriceText)
        .Operation("LevelStart", &UIWindowPlay::LevelStart)
        .Operation("LevelStartFree", &UIWindowPlay::LevelStartFree)
        .Operation("LevelStartHard1", &UIWindowPlay::LevelStartHard1)
        .Operation("LevelStartHard2", &UIWindowPlay::LevelStartHard2)
        .Operation("UnlockPressed", &UIWindowPlay::UnlockPressed);
    // The three rage purchases are separate methods, so another pack size needs both a method and
    // a line of its own.
    RegisterComponent<UIShopScreen>("UIShopScreen")
        .Base<UIBaseWindow>()
        .Field("tabSelector", &UIShopScreen::tabSelector)
        .Field("coinsText", &UIShopScreen::coinsText)
        .Operation("Buy5Rage", &UIShopScreen::Buy5Rage)
        .Operation("Buy20Rage", &UIShopScreen::Buy20Rage)
        .Operation("Buy50Rage", &UIShopScreen::Buy50Rage)
        .Operation("BuyRevive", &UIShopScreen::BuyRevive)
        .Operation("BuyAbilityCharges", &UIShopScreen::BuyAbilityCharges)
        .Operation("Cheat5000Rads", &UIShopScreen::Cheat5000Rads);
    // There is no Base entry, unlike the play, locked, no-coins and shop windows registered above:
    // the map is a plain component that refers to windows. AskResetProgress and ResetProgress are
    // separate entries, so a button bound to the second goes past the asking step.
    RegisterComponent<UIMapScreen>("UIMapScreen")
        .Field("gameCashText", &UIMapScreen::gameCashText)
        .Field("starsText", &UIMapScreen::starsText)
        .Field("windowPlay", &UIMapScreen::windowPlay)
        .Field("windowLocked", &UIMapScreen::windowLocked)
        .Field("windowNoCoins", &UIMapScreen::windowNoCoins)
        .Field("windowShop", &UIMapScreen::windowShop)
        .Field("windowInfo", &UIMapScreen::windowInfo)
        .Field("windowMonstrum", &UIMapScreen::windowMonstrum)
        .Field("cheatButton", &UIMapScreen::cheatButton)
        .Field("upgradeButton", &UIMapScreen::upgradeButton)
        .Field("dailyExclamation", &UIMapScreen::dailyExclamation)
        .Field("uiMessage", &UIMapScreen::uiMessage)
        .Field("upgradeExclamation", &UIMapScreen::upgradeExclamation)
        .Field("upgradeExclamationInShop", &UIMapScreen::upgradeExclamationInShop)
        .Field("levelButtonsRoot", &UIMapScreen::levelButtonsRoot)
        .Field("currentMonsterPreview", &UIMapScreen::currentMonsterPreview)
        .Field("windowResetConfirm", &UIMapScreen::windowResetConfirm)
        .Operation("UpdateUI", &UIMapScreen::UpdateUI)
        .Operation("ShowWindowLocked", &UIMapScreen::ShowWindowLocked)
        .Operation("AskResetProgress", &UIMapScreen::AskResetProgress)
        .Operation("ResetProgress", &UIMapScreen::ResetProgress);
    // The tier and HM star names also appear on UIWindowPlay, but entries belong to one type, so
    // changing them here leaves that window's as they were. OnClick and OnLockedClick are bound
    // separately.
    RegisterComponent<UILevelButtonWidget>("UILevelButtonWidget")
        .Field("textId", &UILevelButtonWidget::textId)
        .Field("imgLock", &UILevelButtonWidget::imgLock)
        .Field("starsNormal", &UILevelButtonWidget::starsNormal)
        .Field("starsTier1", &UILevelButtonWidget::starsTier1)
        .Field("starsTier2", &UILevelButtonWidget::starsTier2)
        .Field("starsTier3", &UILevelButtonWidget::starsTier3)
        .Field("starsHM1", &UILevelButtonWidget::starsHM1)
        .Field("starsHM2", &UILevelButtonWidget::starsHM2)
        .Field("starsEarnedText", &UILevelButtonWidget::starsEarnedText)
        .Field("starsNeededText", &UILevelButtonWidget::starsNeededText)
        .Field("exclamationIcon", &UILevelButtonWidget::exclamationIcon)
        .Field("levelImage", &UILevelButtonWidget::levelImage)
        .Field("bossIcon", &UILevelButtonWidget::bossIcon)
        .Field("currentMarker", &UILevelButtonWidget::currentMarker)
        .Field("pathToNext", &UILevelButtonWidget::pathToNext)
        .Field("pathOpenColor", &UILevelButtonWidget::pathOpenColor)
        .Field("pathClosedColor", &UILevelButtonWidget::pathClosedColor)
        .Operation("OnClick", &UILevelButtonWidget::OnClick)
        .Operation("OnLockedClick", &UILevelButtonWidget::OnLockedClick);
    RegisterComponent<UIComingSoonButtonWidget>("UIComingSoonButtonWidget")
        .Field("windowComingSoon", &UIComingSoonButtonWidget::windowComingSoon)
        .Operation("OnClick", &UIComingSoonButtonWidget::OnClick);

    // The monster screens.
    RegisterComponent<UIMonstrumScreen>("UIMonstrumScreen")
        .Field("monsterScreen", &UIMonstrumScreen::monsterScreen)
        .Field("upgradeScreen", &UIMonstrumScreen::upgradeScreen)
        .Operation("UpdateUI", &UIMonstrumScreen::UpdateUI);
    // Only a root has an entry, not a list of buttons, so adding a button needs no change to this
    // line.
    RegisterComponent<UIMonsterScreen>("UIMonsterScreen").Field("buttonsRoot", &UIMonsterScreen::buttonsRoot);
    RegisterComponent<UIMonsterButtonWidget>("UIMonsterButtonWidget")
        .Field("monsterPreview", &UIMonsterButtonWidget::monsterPreview)
        .Field("blackPanel", &UIMonsterButtonWidget::blackPanel)
        .Field("activeFrame", &UIMonsterButtonWidget::activeFrame)
        .Field("priceText", &UIMonsterButtonWidget::priceText)
        .Field("pricePanel", &UIMonsterButtonWidget::pricePanel)
        .Field("abilityImage", &UIMonsterButtonWidget::abilityImage)
        .Field("abilityText", &UIMonsterButtonWidget::abilityText)
        .Field("salePanel", &UIMonsterButtonWidget::salePanel)
        .Field("fullPrice", &UIMonsterButtonWidget::fullPrice)
        .Field("saleDiscount", &UIMonsterButtonWidget::saleDiscount)
        .Field("discount", &UIMonsterButtonWidget::discount)
        .Operation("OnButtonClick", &UIMonsterButtonWidget::OnButtonClick);
}
