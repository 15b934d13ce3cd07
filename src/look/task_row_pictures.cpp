/*
 * Rebuilds the list of task types from the current level on every late update and walks the row
 * widgets in step with it, so no state is kept between frames.
 */
#include "look/task_row_pictures.h"

#include "core/level_session.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "screens/task_stat_widget.h"

std::vector<LevelTaskType> TaskRowPictures::RowTypes(const std::vector<LevelTaskType>& levelTasks, bool bossMode) {
    std::vector<LevelTaskType> rows;
    for (LevelTaskType type : levelTasks)
        if (type != LevelTaskType::None) rows.push_back(type);
    // Tasks {A, None, B} give three entries outside boss mode, so index 3 is the first to get
    // bonusImage.
    if (!bossMode) rows.push_back(LevelTaskType::Enemies);
    return rows;
}

void TaskRowPictures::LateUpdate() {
    LevelManager* session = LevelManager::Instance();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    if (!level) return;
    std::vector<LevelTaskType> tasks;
    tasks.reserve(level->tasks.size());
    for (const LevelTask& task : level->tasks) tasks.push_back(task.type);
    const std::vector<LevelTaskType> types = RowTypes(tasks, level->bossMode);
    size_t shown = 0;
    for (UITaskStatWidget* row : gameObject()->GetComponentsInChildren<UITaskStatWidget>()) {
        engine::Image* image = row->imgTask.get();
        // Counted before the image test, so a row without an image still uses up its entry and
        // later rows keep their places.
        const size_t index = shown++;
        if (!image) continue;
        const Sprite* picture = &bonusImage;
        if (index < types.size()) {
            const size_t type = static_cast<size_t>(types[index]);
            // A type beyond the end of taskImages leaves the row's present sprite alone.
            picture = type < taskImages.size() ? &taskImages[type] : nullptr;
        }
        if (picture && image->sprite != *picture) image->sprite = *picture;
    }
}
