/*
 * Decides whether a finished level was won, shows the matching parts of the window and leads the
 * player out of the level. Show settles the result first, then opens the window, then raises
 * onShown, so listeners read a final isWin. The three exits share OnLevelFinish, which saves and
 * may show an advert before the session loads anything.
 */
#include "screens/ingame_end.h"

#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/scene/seam.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "screens/screen_seams.h"
#include "services/ad_manager.h"
#include "sound/sound_manager.h"

namespace {
// Held in the current context rather than in a static, so each world has its own listeners.
struct LevelEndEvents {
    engine::Event<const UIIngameEnd&> onShown;
};
const engine::Seam<IBossProvider> kBoss{"boss manager"};
} // namespace

engine::Event<const UIIngameEnd&>& UIIngameEnd::onShown() { return engine::CurrentContext<LevelEndEvents>().onShown; }

void UIIngameEnd::SettleResult(const std::string& source) {
    engine::Log::Info("UIGameEnd from " + source);
    m_source = source;
    // The counters give the first answer (12 of 12 is a win), a boss, if there is one, replaces
    // it, and the player's death overrides both.
    isWin = LevelDataClass::enemiesDestroyed() >= LevelDataClass::enemiesCount();
    if (IBossProvider* bosses = kBoss.Find()) {
        if (const IMonsterBodyStatus* boss = bosses->Boss()) isWin = boss->BodyStatus().hpAmount <= 0.0f;
    }
    // A dead player is never paid as a winner, whatever the enemy counters say.
    if (source == "DoDamage Player") isWin = false;
    if (engine::GameObject* lose = frameLose.get()) lose->SetActive(!isWin);
    if (engine::GameObject* win = frameWin.get()) win->SetActive(isWin);
    if (engine::GameObject* next = nextButton.get()) next->SetActive(isWin);
    if (isWin) PlaySound("Monster_Rage");
    skipInterstitialOnce = false;
}

void UIIngameEnd::Show(const std::string& source) {
    SettleResult(source);
    UIBaseWindow::Show();
    onShown().Raise(*this);
}

void UIIngameEnd::OnLevelFinish(bool hasWon) {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) data->Save();
    // Good for one exit: the flag is dropped as it is used.
    if (skipInterstitialOnce) {
        engine::Log::Info("Interstitial skipped");
        skipInterstitialOnce = false;
        return;
    }
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    const float r = engine::Random::value();
    const float chance = hasWon ? ads->interstitialOnLevelWon : ads->interstitialOnLevelLost;
    // With a chance of 0.3, a draw of 0.25 shows the advert and 0.3 does not.
    if (r < chance) {
        engine::Log::Info("Show Interstitial");
        ads->ShowInterstitial("level_end");
    }
}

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
