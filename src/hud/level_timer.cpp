/*
 * Runs the level's clock and the enemy count that replaces it. Start works out the time limit and
 * starts TickLoop, which calls DoUpdateTimer once a second. Each tick derives the time left from
 * the start time and passes through the hurry phase, the one-time switch to enemies and finally
 * UpdateTimerText, which opens the level-end window once enough enemies are destroyed. In no-timer
 * mode the limit is infinite until the level's tasks are done.
 */
#include "hud/level_timer.h"

#include <cmath>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/upgrades.h"
#include "hud/level_task_text.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/time/time.h"
#include "platform/scene/seam.h"
#include "screens/ingame_end.h"
#include "sound/sound_manager.h"

namespace {
const engine::Seam<ILevelClock> kLevelClock{"level clock"};
} // namespace

// Gives nullptr when no level clock exists or when the clock is of another class.
UITimerController* UITimerController::instance() { return dynamic_cast<UITimerController*>(kLevelClock.Find()); }

void UITimerController::Start() {
    engine::GameObject* parent = gameObject()->parentObject();
    m_canvasGroup = engine::Ref<engine::CanvasGroup>(parent ? parent->GetComponent<engine::CanvasGroup>() : nullptr);
    if (!m_canvasGroup) engine::Log::Warning("Game Timer don't have CanvasGroup ref");
    // Without the end window Start stops here, so the tick loop is never started.
    if (!uiIngameEnd) {
        engine::Log::Warning("Game Timer don't have ref to GUIIngameEnd");
        return;
    }
    const GameManager* game = GameManager::Instance();
    m_simplifiedNoTimer = game && game->noTimerMode();

    LevelManager* session = LevelManager::Instance();
    const UpgradesManager* upgrades = UpgradesManager::Instance();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    // The upgrade adds to the level's own time: 60 from the level and 15 from the upgrade give 75
    // seconds.
    m_levelTime = (upgrades ? upgrades->GetUpgradeValue(UpgradeType::LevelTimer) : 0.0f) +
                static_cast<float>(level ? level->levelTime : 0);
    if (session) {
        session->CalculateEnemies();
        session->ResetRadCollected();
    }

    m_timerText = engine::Ref<engine::Text>(gameObject()->GetComponent<engine::Text>());
    m_timerAnim = engine::Ref<engine::Animator>(gameObject()->GetComponentInParent<engine::Animator>());
    if (engine::Text* text = m_timerText.get()) text->text.clear();
    engine::SetActiveIfPresent(enemyIcon.get(), false);
    m_startTime = engine::Time::time();

    if (m_simplifiedNoTimer) {
        // Infinity minus the elapsed time stays infinite, so neither the hurry nor the time-out
        // test can pass. The loop still runs, because it has to notice when the tasks are done.
        m_levelTime = std::numeric_limits<float>::infinity();
        if (engine::CanvasGroup* group = m_canvasGroup.get()) {
            group->alpha = 0.0f;
            // An invisible group would still catch touches, so its input is switched off too.
            group->blocksRaycasts = false;
            group->interactable = false;
        }
    }
    StartSequence(TickLoop());
}

engine::Sequence UITimerController::TickLoop() {
    while (true) {
        // The update comes before the wait, so the text is right from the first moment and not a
        // second late.
        DoUpdateTimer();
        co_await engine::WaitSeconds{1.0f};
    }
}

void UITimerController::DoUpdateTimer() {
    const GameManager* game = GameManager::Instance();
    // A skipped tick leaves the display as it is. The next one measures from m_startTime instead
    // of counting ticks, so no ticks need to be made up.
    if (game && game->adVideoInProgress) return;
    const float elapsed = engine::Time::time() - m_startTime;

    LevelManager* session = LevelManager::InstanceOrNull();
    // Ends the endless limit: at 42 seconds the limit becomes 42, the time left is 0, and the
    // time-out step below runs in this same tick.
    if (m_simplifiedNoTimer && session && session->IsLevelTasksDone()) m_levelTime = elapsed;

    if (LevelDataClass::levelMode() == LevelModeEnum::free) {
        // Counting goes on for the whole free play: timerTime is never lowered.
        if (UILevelTaskText* tasks = uiLevelTask.get()) tasks->gameObject()->SetActive(false);
        engine::SetActiveIfPresent(gameObject()->parentObject(), false);
        return;
    }

    timerTime = m_levelTime - elapsed;

    // Runs on every tick of the last seconds. It must stay above the time-out step: the time-up
    // tick passes through here too, and the step below then sets the colour, animation and sound
    // back.
    if (timerTime <= kHurrySeconds && !m_endTimeShown && !m_simplifiedNoTimer) {
        if (engine::Text* text = m_timerText.get()) text->color = hurryColor;
        if (engine::Animator* anim = m_timerAnim.get()) anim->Play("Timer_Blink");
        PlaySound("ClockTick");
    }

    UIIngameEnd* end = uiIngameEnd.get();
    if (timerTime <= 0.0f && end && !end->IsActive() && !m_endTimeShown) {
        // In no-timer mode the group was made invisible, so it has to be shown before the enemy
        // count appears in it.
        if (engine::CanvasGroup* group = m_canvasGroup.get()) group->alpha = 1.0f;
        if (UILevelTaskText* tasks = uiLevelTask.get()) tasks->ShowEnemiesTask();
        engine::SetActiveIfPresent(enemyIcon.get(), true); // the count "3 / 5" reads as enemies
        if (engine::Text* text = m_timerText.get()) text->color = engine::Colors::white;
        if (engine::Animator* anim = m_timerAnim.get()) anim->Play("Timer_Idle");
        if (SoundManager* sound = SoundManager::Instance()) sound->Stop("ClockTick");
        // Makes the switch happen once and also keeps the hurry step from starting again on later
        // ticks.
        m_endTimeShown = true;
    }

    // Last: the text of the time-up tick may open the level-end window, and the hurry and time-out
    // steps above must have run by then (the tick stopped, the enemy sentence shown).
    UpdateTimerText(timerTime);
}

// A positive time is written as a clock; zero or less writes the enemy count and may end the
// level.
void UITimerController::UpdateTimerText(float time) {
    engine::Text* text = m_timerText.get();
    if (time > 0.0f) {
        // Without a visible clock the time left is endless; there is nothing to write.
        if (!std::isfinite(time)) {
            if (text) text->text.clear();
            return;
        }
        // Must come after the finite test, since converting infinity to an integer is undefined.
        // Fractions are cut off: 125.9 becomes 125 and shows "02:05", and the last part of a
        // second reads "00:00".
        const long seconds = static_cast<long>(time);
        if (text) text->text = fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
        return;
    }
    if (text) text->text = fmt::format("{} / {}", LevelDataClass::enemiesDestroyed(), LevelDataClass::enemiesCount());
    UIIngameEnd* end = uiIngameEnd.get();
    // A level with no enemies passes at once, as 0 >= 0. The IsActive test keeps later ticks from
    // saving and opening the window again while it is up.
    if (LevelDataClass::enemiesDestroyed() >= LevelDataClass::enemiesCount() && end && !end->IsActive()) {
        if (PersistentDataManager* data = PersistentDataManager::Instance()) data->Save();
        end->Show("Timer");
    }
}

void RegisterLevelTimerTypes() {
    // The strings are the names the registry knows these members by. State that Start works out,
    // such as the time limit, is not listed.
    engine::RegisterComponent<UITimerController>("UITimerController")
        .Field("uiIngameEnd", &UITimerController::uiIngameEnd)
        .Field("timerTime", &UITimerController::timerTime)
        .Field("hurryColor", &UITimerController::hurryColor)
        .Field("uiLevelTask", &UITimerController::uiLevelTask)
        .Field("enemyIcon", &UITimerController::enemyIcon)
        .Operation("DoUpdateTimer", &UITimerController::DoUpdateTimer);
}
