/*
 * Shows the level's tasks as counter slots and as a sentence that moves from task to task, and
 * shows the pick-up toast. Start fills the slots and builds the sentences; from then on the stats
 * event drives UpdateValue, and the sentence's animation drives CheckNextTask through
 * UITextTaskTrigger. ShowEnemiesTask ends that phase: it hides the slots and sets a flag that
 * stops the sentences from advancing. The toast is separate and hides itself by a countdown.
 */
#include "hud/level_task_text.h"

#include <algorithm>

#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "hud/ingame_controller.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/render/color.h"
#include "platform/scene/enum_names.h"
#include "platform/ui/text_format.h"

namespace {

constexpr const char* kBlinkState = "Blink";
constexpr const char* kSentenceShowState = "TextTaskNew_Show";

// The boss task has no count in its sentence. Every other type gets its verb, the target for the
// given mode and the type's name.
std::string SentenceFor(const LevelTask& task, LevelModeEnum mode) {
    if (task.type == LevelTaskType::Boss) return "Eliminate BOSS!";
    const char* verb = task.type == LevelTaskType::Radiation ? "Collect " : "Crash ";
    return fmt::format("{}{} {}", verb, task.CountIn(mode), engine::EnumToString(task.type));
}

BuildingsCounterWidget* Slot(const std::vector<engine::Ref<BuildingsCounterWidget>>& counters, size_t i) {
    // A level may have more tasks than the HUD has slots, and a slot may be unset; both give
    // nullptr.
    return i < counters.size() ? counters[i].get() : nullptr;
}

} // namespace

void UILevelTaskText::OnEnable() {
    // The callback captures `this`, so OnDisable must drop the connection. Counts sent while this
    // is disabled are not drawn until the next event.
    m_statsConnection = LevelManager::onLevelStatsChanged().Subscribe(
        [this](const std::vector<int>& stats, LevelTaskType type) { UpdateValue(stats, type); });
}

void UILevelTaskText::OnDisable() { m_statsConnection.Reset(); }

void UILevelTaskText::Start() {
    // All slots go dark first, so slots beyond the level's tasks stay hidden; the loop below
    // lights the ones in use.
    for (const auto& slot : counters)
        if (slot) slot->gameObject()->SetActive(false);

    const LevelManager* session = LevelManager::Instance();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    const LevelModeEnum mode = LevelDataClass::levelMode();

    if (level) {
        for (size_t i = 0; i < level->tasks.size(); ++i) {
            const LevelTask& task = level->tasks[i];
            if (task.type == LevelTaskType::None) continue;
            BuildingsCounterWidget* slot = Slot(counters, i);
            if (!slot) {
                engine::Log::Warning(fmt::format("No counter slot for task {}", i));
                continue;
            }
            slot->gameObject()->SetActive(true);
            // The enum value is the index into taskImages. A type beyond the end of the list keeps
            // the slot's own picture.
            const auto picture = static_cast<size_t>(task.type);
            if (engine::Image* image = slot->imgTask.get(); image && picture < taskImages.size())
                image->sprite = taskImages[picture];
            // The first level teaches smashing first: its opening rad task is counted but not shown.
            if (i == 0 && task.type == LevelTaskType::Radiation && session->currentLevel == 0 &&
                mode == LevelModeEnum::normal) {
                slot->gameObject()->SetActive(false);
                // Sentence 0 belongs to the hidden task, so the sentences start at the second one.
                currentTaskShow = 1;
            }
            // Stars from earlier play are set here. UpdateValue only ever switches stars on, so it
            // cannot take these away.
            engine::SetActiveIfPresent(slot->imgStar.get(), session->IsStarEarned(static_cast<int>(i)));
        }
    }

    // Writes "0/target" into the slots before the first event arrives. Type None matches no task,
    // so nothing blinks.
    UpdateValue(std::vector<int>(kLevelTaskTypeCount, 0), LevelTaskType::None);

    taskStringArray.clear();
    if (level)
        for (const LevelTask& task : level->tasks)
            if (task.type != LevelTaskType::None) taskStringArray.push_back(SentenceFor(task, mode));

    ShowSentence(currentTaskShow);
    if (engine::Text* headline = txt.get()) headline->text = kHeadline;

    const PersistentDataManager* data = PersistentDataManager::InstanceOrNull();
    if (data && data->FirstPlayMode()) {
        if (engine::Text* sentence = tasksText.get()) sentence->gameObject()->SetActive(false);
        // Moving the index past the last sentence makes CheckNextTask return at once, so the
        // hidden sentence is not advanced.
        currentTaskShow = static_cast<int>(taskStringArray.size());
    }
}

// `stats` is indexed by the LevelTaskType value, and a type beyond its end counts as 0.
// `lastUpdatedStat` only picks which slot blinks; the texts and stars of all slots are brought up
// to date on each call.
void UILevelTaskText::UpdateValue(const std::vector<int>& stats, LevelTaskType lastUpdatedStat) {
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    if (!level) return;
    const LevelModeEnum mode = LevelDataClass::levelMode();

    for (size_t i = 0; i < level->tasks.size(); ++i) {
        const LevelTask& task = level->tasks[i];
        if (task.type == LevelTaskType::None) continue;
        BuildingsCounterWidget* slot = Slot(counters, i);
        if (!slot) continue;
        const auto kind = static_cast<size_t>(task.type);
        const int counter = kind < stats.size() ? stats[kind] : 0;
        // Judged on the raw count, not the capped one: 12 of 10 is met and reads "10/10".
        const bool met = LevelManager::IsTaskMet(task, counter, mode);
        if (engine::Text* text = slot->raizedCounter.get()) {
            // Counting goes on past the target (the win window pays for it); the slot reads done.
            const int target = task.CountIn(mode);
            text->text = fmt::format("{}/{}", std::min(counter, target), target);
            if (met) text->color = engine::Colors::green;
        }
        if (met) engine::SetActiveIfPresent(slot->imgStar.get(), true);
        // The opening rad task of the first level keeps counting in its hidden slot, so an
        // inactive slot is not animated.
        if (lastUpdatedStat == task.type && slot->gameObject()->activeInHierarchy())
            if (engine::Animator* anim = slot->anim.get()) anim->Play(kBlinkState, -1, 0.0f);
    }

    // Free play has no assault to announce; its tasks count as done from the start.
    if (!armyInfoShown && mode != LevelModeEnum::free && session->IsLevelTasksDone()) {
        // Set before the checks below, so the notice gets one chance per level. In no-timer mode
        // the flag is set although no notice appears.
        armyInfoShown = true;
        GameManager* game = GameManager::Instance();
        if (!(game && game->noTimerMode())) {
            auto* hud = dynamic_cast<UIIngameController*>(game ? game->IngameUI() : nullptr);
            if (UIInfoLabel* info = hud ? hud->windowInfo.get() : nullptr) info->ShowInfo(kAllTasksDone);
        }
    }
}

void UILevelTaskText::CheckNextTask() {
    if (m_enemiesTaskShown) return; // the enemy task stays for the rest of the level
    // The size is cast before 1 is subtracted: an empty list then gives -1 and returns, where the
    // unsigned size would wrap to a huge number. With three sentences the index stops at 2.
    if (currentTaskShow >= static_cast<int>(taskStringArray.size()) - 1) return;
    ++currentTaskShow;
    ShowSentence(currentTaskShow);
    PlaySentenceAnimation();
}

void UILevelTaskText::ShowEnemiesTask() {
    // Set first, so a later event from the sentence's animation cannot replace the enemy text with
    // a task sentence.
    m_enemiesTaskShown = true;
    if (engine::Text* sentence = tasksText.get()) {
        // Start hides the sentence in first-play mode, so it has to be switched on again before
        // the text can be seen.
        sentence->gameObject()->SetActive(true);
        sentence->text = fmt::format("Crash {} enemies!", LevelDataClass::enemiesCount());
    }
    PlaySentenceAnimation();
    for (const auto& slot : counters)
        if (slot) slot->gameObject()->SetActive(false);
}

void UILevelTaskText::ShowSentence(int index) {
    engine::Text* sentence = tasksText.get();
    if (!sentence) return;
    // An index out of range blanks the text, as when the first level skips its opening task and
    // has no second one.
    const bool inRange = index >= 0 && index < static_cast<int>(taskStringArray.size());
    sentence->text = inRange ? taskStringArray[static_cast<size_t>(index)] : std::string();
}

void UILevelTaskText::PlaySentenceAnimation() {
    engine::Text* sentence = tasksText.get();
    // Played from time 0, so the clip starts over even if it is still running; its event then asks
    // for the next sentence.
    if (engine::Animator* anim = sentence ? sentence->gameObject()->GetComponent<engine::Animator>() : nullptr)
        anim->Play(kSentenceShowState, -1, 0.0f);
}

namespace {
// A pick-up message stays this long (game time), then the label hides: nothing else closes it.
constexpr float kToastSeconds = 2.5f;
constexpr const char* kToastShowState = "Toast_Show";
constexpr float kToastShownAt = 0.14f; // of the clip: popped in, fully shown
} // namespace

void UIToastLabel::ShowToast(AbilityType ability, int count) {
    // Read before the label is activated below; afterwards it would be true every time, and a
    // fresh toast would skip its pop-in.
    const bool showing = gameObject()->activeSelf();
    // Both pictures go off first, because the previous message may have used the other one.
    if (engine::Image* image = rageImage.get()) image->SetEnabled(false);
    if (engine::Image* image = specialAbilityImage.get()) image->SetEnabled(false);

    const char* format = nullptr;
    // Rage has a picture of its own; the other abilities share this one.
    engine::Image* picture = specialAbilityImage.get();
    switch (ability) {
    case AbilityType::Rage: format = "+{0} RAGE!"; picture = rageImage.get(); break;
    case AbilityType::FireBreath: format = "+{0} FIREBREATH!"; break;
    case AbilityType::MeteorShower: format = "+{0} METEOR!"; break;
    case AbilityType::LaserBot: format = "+{0} LASERBOT!"; break;
    case AbilityType::TripleShot: format = "+{0} TRIPLESHOT!"; break;
    }
    if (!format) {
        engine::Log::Warning("Unknown toast type");
    } else {
        if (engine::Text* text = toastText.get()) text->text = engine::FormatComposite(format, count);
        if (picture) picture->SetEnabled(true);
    }
    gameObject()->SetActive(true);
    // Showing starts the label's animator over (it pops in); a new message while one shows pops
    // again from full view rather than from nothing.
    if (engine::Animator* anim = showing ? gameObject()->GetComponent<engine::Animator>() : nullptr)
        anim->Play(kToastShowState, 0, kToastShownAt);
    // A new message while one shows gets the whole time again.
    m_hideIn = kToastSeconds;
}

void UIToastLabel::Update() {
    // Zero means no message is waiting. From 2.5, frames of half a second bring the countdown to 0
    // on the fifth update, which hides the label.
    if (m_hideIn <= 0.0f) return;
    m_hideIn -= engine::Time::deltaTime();
    if (m_hideIn <= 0.0f) Hide();
}

void UIToastLabel::Hide() {
    // Clearing the countdown as well lets other code close the toast early without leaving time
    // behind for the next activation.
    m_hideIn = 0.0f;
    gameObject()->SetActive(false);
}

void UITextTaskTrigger::TriggerNextTask() {
    if (UILevelTaskText* tasks = levelTaskUI.get()) tasks->CheckNextTask();
    else engine::Log::Warning("UITextTaskTrigger has no task text");
}
