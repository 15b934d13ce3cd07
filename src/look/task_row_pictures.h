#pragma once
// TaskRowPictures: the pictures of the win window's task rows. It sits on the win window next to
// UIIngameWin, which fills the rows' texts, ticks and stars; while the window is shown it gives each
// shown row the picture of the task that row stands for. The window fills its rows in one order: the
// level's tasks that are not None, then the enemies task (not on boss levels), then the completion
// bonus, so the n-th shown row is the n-th entry of that list; a row past the tasks gets
// `bonusImage`. It only reads the level and the rows; it never changes what the window books.
#include <vector>

#include "core/game_enums.h"
#include "platform/scene/component.h"

class TaskRowPictures : public engine::Behaviour {
public:
    std::vector<Sprite> taskImages; // indexed by LevelTaskType value
    Sprite bonusImage;              // the completion-bonus row

    // The task type each shown row stands for, in row order (None for the rows past the tasks).
    static std::vector<LevelTaskType> RowTypes(const std::vector<LevelTaskType>& levelTasks, bool bossMode);

protected:
    // After the window's own updates, so a sheet filled this frame gets its pictures this frame.
    void LateUpdate() override;
};
