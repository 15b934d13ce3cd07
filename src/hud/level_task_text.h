#pragma once
// The level's task display: a headline, a rotating task sentence, one counter slot per task with a
// picture, count / target and a star; the all-tasks-done notice; the enemy task after time-out.
// Also the pick-up toast and the animation hook that advances the sentence.
#include <string>
#include <vector>

#include "core/settings_records.h"
#include "platform/anim/animator.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/ui/graphic.h"

// One counter slot of the task display; its object is shown and hidden as a whole.
class BuildingsCounterWidget : public engine::Behaviour {
public:
    engine::Ref<engine::Image> imgTask;        // the task's picture
    engine::Ref<engine::GameObject> imgStar;   // the star mark
    engine::Ref<engine::Text> raizedCounter;   // "count/target"
    engine::Ref<engine::Animator> anim;        // state "Blink" when its count grows
    // Decoration pictures of the slot's layout; the game does not drive them.
    std::vector<engine::Ref<engine::GameObject>> decorations;
};

class UILevelTaskText : public engine::Behaviour {
public:
    static constexpr const char* kHeadline = "Hit and Smash!";
    static constexpr const char* kAllTasksDone = "Well Done!\nGet ready for enemy assault";

    engine::Ref<engine::Text> txt;                            // headline
    std::vector<engine::Ref<BuildingsCounterWidget>> counters; // one per task index
    engine::Ref<engine::Text> tasksText;                      // the sentence; an Animator on its object
    std::vector<Sprite> taskImages;                           // indexed by LevelTaskType value

    // Listener of LevelManager::onLevelStatsChanged while enabled.
    void UpdateValue(const std::vector<int>& stats, LevelTaskType lastUpdatedStat);
    // Advances the sentence (driven by the sentence's own animation).
    void CheckNextTask();
    // Switches to the enemy task at time-out.
    void ShowEnemiesTask();

    // Read-outs for the timer and tests.
    const std::vector<std::string>& taskStrings() const { return taskStringArray; }
    int currentTask() const { return currentTaskShow; }
    bool allTasksNoticeShown() const { return armyInfoShown; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void ShowSentence(int index);
    void PlaySentenceAnimation();

    std::vector<std::string> taskStringArray;
    int currentTaskShow = 0;
    bool armyInfoShown = false;
    bool m_enemiesTaskShown = false; // after time-out no task sentence returns
    engine::Connection m_statsConnection;
};

// Short pick-up message ("+2 RAGE!") with the picture of the ability.
class UIToastLabel : public engine::Behaviour {
public:
    engine::Ref<engine::Text> toastText;
    engine::Ref<engine::Image> rageImage;
    engine::Ref<engine::Image> specialAbilityImage;

    void ShowToast(AbilityType ability, int count);
    void Hide();

protected:
    void Update() override;

private:
    float m_hideIn = 0.0f; // game seconds until the shown message goes; 0 while none waits
};

// Bound to an animation event of the task sentence: the next sentence follows the one just shown.
class UITextTaskTrigger : public engine::Behaviour {
public:
    engine::Ref<UILevelTaskText> levelTaskUI;

    void TriggerNextTask();
};
