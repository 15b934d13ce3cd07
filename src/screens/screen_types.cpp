#include "screens/screen_types.h"

#include "platform/scene/reflect.h"
#include "screens/ingame_end.h"
#include "screens/task_stat_widget.h"
#include "screens/ingame_win.h"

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
}
