#include "screens/screen_types.h"

#include "platform/scene/reflect.h"
#include "screens/ingame_end.h"
#include "screens/task_stat_widget.h"
#include "screens/ingame_win.h"
#include "screens/loot_records.h"
#include "screens/open_lootbox.h"
#include "screens/watch_reward.h"

void RegisterScreenTypes() {
    using engine::RegisterComponent;
    RegisterComponent<UITaskStatWidget>("UITaskStatWidget")
        .Field("taskText", &UITaskStatWidget::taskText)
        .Field("incomeText", &UITaskStatWidget::incomeText)
        .Field("imgTask", &UITaskStatWidget::imgTask)
        .Field("doneImage", &UITaskStatWidget::doneImage)
        .Field("failedImage", &UITaskStatWidget::failedImage)
        .Field("starImage", &UITaskStatWidget::starImage);
    RegisterComponent<UINoVideo>("UINoVideo").Base<UIBaseWindow>();
    RegisterComponent<UIIngameEnd>("UIIngameEnd")
        .Base<UIBaseWindow>()
        .Field("frameWin", &UIIngameEnd::frameWin)
        .Field("frameLose", &UIIngameEnd::frameLose)
        .Operation("LevelRestart", &UIIngameEnd::LevelRestart)
        .Operation("LevelEnd", &UIIngameEnd::LevelEnd)
        .Operation("OnContinue", &UIIngameEnd::OnContinue);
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

    RegisterLootRecordTypes();
    RegisterComponent<UIWindowWatchReward>("UIWindowWatchReward")
        .Base<UIBaseWindow>()
        .Field("askUI", &UIWindowWatchReward::askUI)
        .Field("continueUI", &UIWindowWatchReward::continueUI)
        .Operation("InitUI", &UIWindowWatchReward::InitUI)
        .Operation("OnWatchClick", &UIWindowWatchReward::OnWatchClick)
        .Operation("OnContinue", &UIWindowWatchReward::OnContinue);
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
    engine::RegisterRecord<UIIngameOpenLootbox::LootboxUIEntity>("LootboxUIEntity")
        .Field("bonusType", &UIIngameOpenLootbox::LootboxUIEntity::bonusType)
        .Field("ui", &UIIngameOpenLootbox::LootboxUIEntity::ui);
    RegisterComponent<UIIngameOpenLootbox>("UIIngameOpenLootbox")
        .Base<UIBaseWindow>()
        .Field("askUI", &UIIngameOpenLootbox::askUI)
        .Field("continueUI", &UIIngameOpenLootbox::continueUI)
        .Field("askWatchUI", &UIIngameOpenLootbox::askWatchUI)
        .Field("askCollectUI", &UIIngameOpenLootbox::askCollectUI)
        .Field("rewardUI", &UIIngameOpenLootbox::rewardUI)
        .Operation("ResetUI", &UIIngameOpenLootbox::ResetUI)
        .Operation("OnClose", &UIIngameOpenLootbox::OnClose)
        .Operation("OnCollect", &UIIngameOpenLootbox::OnCollect)
        .Operation("OnRewardedClick", &UIIngameOpenLootbox::OnRewardedClick);
}
