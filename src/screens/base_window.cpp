/*
 * Keeps the game clock stopped while windows are open and settles what happens when a level ends.
 * Showing a window raises a counter shared by all windows and hiding it lowers the counter, so
 * time resumes at zero. The level-end window works out the result before it opens and announces
 * itself afterwards. Its three exits save, may show an advert and then hand over to the level
 * manager.
 */
#include "screens/base_window.h"

#include <fmt/format.h>

#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "hud/hud_links.h"
#include "platform/log/log.h"
#include "platform/scene/reflect.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "sound/sound_manager.h"
#include "services/ad_manager.h"

int UIBaseWindow::timeStoppedCount = 0;

bool UIBaseWindow::IsActive() const { return gameObject()->activeSelf(); }

// Counts calls, not windows: showing the same window twice takes two Hide calls to release the
// clock. With A and B open the counter is 2; hiding B leaves 1 and a scale of 0, hiding A brings 0
// and a scale of 1.
void UIBaseWindow::Show() {
    ++timeStoppedCount;
    ++m_openCount;
    engine::Time::SetTimeScale(0.0f);
    gameObject()->SetActive(true);
}

void UIBaseWindow::Hide() {
    // A close without an open of this window would leave the counter one short and the clock stopped
    // at the next close; it only hides the window.
    if (m_openCount > 0) {
        --m_openCount;
        if (--timeStoppedCount == 0) engine::Time::SetTimeScale(1.0f);
    }
    gameObject()->SetActive(false);
}

void UIBaseWindow::OnClick() { PlaySound("Click"); }

void UIBaseWindow::ResetTimeStoppedCounter() {
    if (timeStoppedCount == 0) return;
    engine::Log::Warning(fmt::format("Wrong times stopped count during reset: {}", timeStoppedCount));
    engine::Time::SetTimeScale(1.0f);
    timeStoppedCount = 0;
}

void RegisterWindowBaseType() {
    // The cast pins the overload without arguments. Show is virtual, so the operation still runs a
    // derived window's override.
    engine::RegisterComponent<UIBaseWindow>("UIBaseWindow")
        .Operation("Show", static_cast<void (UIBaseWindow::*)()>(&UIBaseWindow::Show))
        .Operation("Hide", &UIBaseWindow::Hide)
        .Operation("OnClick", &UIBaseWindow::OnClick);
}

// Later checks overrule earlier ones: 12 of 12 enemies destroyed is a win, a boss with 30 health
// left turns it into a loss, and the player's death loses regardless.
void UIIngameEnd::SettleResult(const std::string& source) {
    engine::Log::Info("UIGameEnd from " + source);
    isWin = LevelDataClass::enemiesDestroyed >= LevelDataClass::enemiesCount;
    if (HudHooks().boss) {
        if (const std::optional<HudBodyStatus> boss = HudHooks().boss()) isWin = boss->hpAmount <= 0.0f;
    }
    // A dead player is never paid as a winner, whatever the enemy counters say.
    if (source == "DoDamage Player") isWin = false;
    if (engine::GameObject* lose = frameLose.get()) lose->SetActive(!isWin);
    if (engine::GameObject* win = frameWin.get()) win->SetActive(isWin);
    if (isWin) PlaySound("Monster_Rage");
    skipInterstitialOnce = false;
}

void UIIngameEnd::Show(const std::string& source) {
    SettleResult(source);
    UIBaseWindow::Show();
    onShown.Raise(*this);
}

// The save comes first, so the early returns below cannot skip it. The skip flag is used up by one
// call.
void UIIngameEnd::OnLevelFinish(bool hasWon) {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) data->Save();
    if (skipInterstitialOnce) {
        engine::Log::Info("Interstitial skipped");
        skipInterstitialOnce = false;
        return;
    }
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    const float r = engine::Random::value();
    const float chance = hasWon ? ads->interstitialOnLevelWon : ads->interstitialOnLevelLost;
    if (r < chance) {
        engine::Log::Info("Show Interstitial");
        ads->ShowInterstitial("level_end");
    }
}

// The finish steps run before the reload is requested, as in the other two exits.
void UIIngameEnd::LevelRestart() {
    OnLevelFinish(isWin);
    if (LevelManager* session = LevelManager::Instance()) session->ReloadLevel();
}

void UIIngameEnd::LevelEnd() {
    OnLevelFinish(isWin);
    if (LevelManager* session = LevelManager::Instance()) session->LoadMenu();
}

void UIIngameEnd::OnContinue() {
    OnLevelFinish(isWin);
    if (LevelManager* session = LevelManager::Instance()) session->LoadNextLevel();
}
