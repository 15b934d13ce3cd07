/*
 * Makes the HUD's components known to the reflection system under text names, along with the
 * fields and operations that can be reached by name. Each type gets one chained registration that
 * pairs strings with member pointers. The goal arrow is delegated to its own function, while the
 * control selector and steering hint are not covered here: RegisterControlsUiTypes has to be
 * called separately.
 */
#include "hud/hud_types.h"

#include "hud/goal_arrow.h"
#include "hud/ingame_controller.h"
#include "hud/level_task_text.h"
#include "hud/small_widgets.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

// The compiler checks that each member exists, but not that the string beside it matches. Two
// fields of the same type with their pointers swapped would still build, so keep name and pointer
// in step when adding or renaming. The pointers are formed in a free function, which needs the
// listed members to be accessible from outside their class.
void RegisterHudTypes() {
    using engine::RegisterComponent;

    // Only fields are listed for this counter, so it offers no operation that could be called by
    // name.
    RegisterComponent<BuildingsCounterWidget>("BuildingsCounterWidget")
        .Field("imgTask", &BuildingsCounterWidget::imgTask)
        .Field("imgStar", &BuildingsCounterWidget::imgStar)
        .Field("raizedCounter", &BuildingsCounterWidget::raizedCounter)
        .Field("anim", &BuildingsCounterWidget::anim)
        .Field("decorations", &BuildingsCounterWidget::decorations);

    // Both operations are named as plain member pointers. Giving one of them an overload would
    // make its pointer ambiguous here and call for a cast.
    RegisterComponent<UILevelTaskText>("UILevelTaskText")
        .Field("txt", &UILevelTaskText::txt)
        .Field("counters", &UILevelTaskText::counters)
        .Field("tasksText", &UILevelTaskText::tasksText)
        .Field("taskImages", &UILevelTaskText::taskImages)
        .Operation("CheckNextTask", &UILevelTaskText::CheckNextTask)
        .Operation("ShowEnemiesTask", &UILevelTaskText::ShowEnemiesTask);

    RegisterComponent<UIToastLabel>("UIToastLabel")
        .Field("toastText", &UIToastLabel::toastText)
        .Field("rageImage", &UIToastLabel::rageImage)
        .Field("specialAbilityImage", &UIToastLabel::specialAbilityImage)
        .Operation("Hide", &UIToastLabel::Hide);

    // The trigger holds a link to the task display as a field and exposes a single operation, so
    // whatever fires it needs to know only this component.
    RegisterComponent<UITextTaskTrigger>("UITextTaskTrigger")
        .Field("levelTaskUI", &UITextTaskTrigger::levelTaskUI)
        .Operation("TriggerNextTask", &UITextTaskTrigger::TriggerNextTask);

    RegisterComponent<UIInfoLabel>("UIInfoLabel")
        .Field("infoText", &UIInfoLabel::infoText)
        .Operation("ShowInfo", &UIInfoLabel::ShowInfo)
        .Operation("Hide", &UIInfoLabel::Hide);

    // The turn buttons have separate down and up operations because a turn lasts as long as the
    // button is held, whereas rage and fire breath need one click each. Keep both halves of a pair
    // registered: without the up operation, nothing bound by name could end the press.
    RegisterComponent<UIIngameController>("UIIngameController")
        .Field("rageButton", &UIIngameController::rageButton)
        .Field("fireBreathButton", &UIIngameController::fireBreathButton)
        .Field("coinsText", &UIIngameController::coinsText)
        .Field("scoreText", &UIIngameController::scoreText)
        .Field("hpBar", &UIIngameController::hpBar)
        .Field("hpText", &UIIngameController::hpText)
        .Field("fpsCounter", &UIIngameController::fpsCounter)
        .Field("uiIngameEnd", &UIIngameController::uiIngameEnd)
        .Field("uiShop", &UIIngameController::uiShop)
        .Field("windowCollect", &UIIngameController::windowCollect)
        .Field("windowWatchAD", &UIIngameController::windowWatchAD)
        .Field("windowNoVideo", &UIIngameController::windowNoVideo)
        .Field("windowInfo", &UIIngameController::windowInfo)
        .Field("uiRevive", &UIIngameController::uiRevive)
        .Field("windowNoCoins", &UIIngameController::windowNoCoins)
        .Field("leftButton", &UIIngameController::leftButton)
        .Field("rightButton", &UIIngameController::rightButton)
        .Field("lootboxButton", &UIIngameController::lootboxButton)
        .Field("lootboxUI", &UIIngameController::lootboxUI)
        .Field("rawImage", &UIIngameController::rawImage)
        .Field("bossHpBar", &UIIngameController::bossHpBar)
        .Field("bossName", &UIIngameController::bossName)
        .Operation("RefreshUI", &UIIngameController::RefreshUI)
        .Operation("UpdateHP", &UIIngameController::UpdateHP)
        .Operation("UpdateCoins", &UIIngameController::UpdateCoins)
        .Operation("UpdateRageButton", &UIIngameController::UpdateRageButton)
        .Operation("UpdateSpecialAbilityButton", &UIIngameController::UpdateSpecialAbilityButton)
        .Operation("UpdateScore", &UIIngameController::UpdateScore)
        .Operation("UpdateUserControl", &UIIngameController::UpdateUserControl)
        .Operation("OnRageButtonClick", &UIIngameController::OnRageButtonClick)
        .Operation("OnFireBreathButtonClick", &UIIngameController::OnFireBreathButtonClick)
        .Operation("OnLeftButtonDown", &UIIngameController::OnLeftButtonDown)
        .Operation("OnLeftButtonUp", &UIIngameController::OnLeftButtonUp)
        .Operation("OnRightButtonDown", &UIIngameController::OnRightButtonDown)
        .Operation("OnRightButtonUp", &UIIngameController::OnRightButtonUp)
        .Operation("SendButtonsToFade", &UIIngameController::SendButtonsToFade)
        .Operation("Reset", &UIIngameController::Reset);

    RegisterComponent<UIMessage>("UIMessage")
        .Field("text", &UIMessage::text)
        .Field("image", &UIMessage::image)
        .Field("GUIMonsterScreen", &UIMessage::GUIMonsterScreen)
        .Field("monsterIcon", &UIMessage::monsterIcon)
        .Operation("ShowMessage", &UIMessage::ShowMessage)
        .Operation("ShowNewMonster", &UIMessage::ShowNewMonster);

    // Registered by name alone, with no field or operation to set or call from outside.
    RegisterComponent<UIFramerateCounter>("UIFramerateCounter");
    // The arrow's fields are listed beside its code, so a new one belongs in that function; a
    // second registration here would repeat the type's name.
    RegisterGoalArrowTypes();

    // Refresh is offered as an operation so that the mark can be brought up to date by name as
    // well as from code.
    RegisterComponent<UIExclamationWidget>("UIExclamationWidget")
        .Field("mapScreen", &UIExclamationWidget::mapScreen)
        .Operation("Refresh", &UIExclamationWidget::Refresh);

    // The pause window is a plain window: its buttons bind to the window's own operations.
    RegisterComponent<UIIngamePause>("UIIngamePause")
        .Operation("Show", &UIBaseWindow::Show)
        .Operation("Hide", &UIBaseWindow::Hide)
        .Operation("OnClick", &UIBaseWindow::OnClick);
}
