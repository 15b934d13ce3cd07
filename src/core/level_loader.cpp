#include "core/level_loader.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/level_session.h"
#include "core/persistent_data_manager.h"
#include "core/core_events.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"

namespace {
struct LoaderRun {
    std::string levelToLoad;
};
} // namespace

std::string& LevelLoader::levelToLoad() { return engine::CurrentContext<LoaderRun>().levelToLoad; }

void LevelLoader::Start() {
    std::string& levelToLoad = LevelLoader::levelToLoad();
    // The monster that rides up the screen is the player's: its preview picture, or none.
    if (engine::Image* picture = gorl ? gorl->gameObject()->GetComponent<engine::Image>() : nullptr) {
        const GameManager* game = GameManager::Instance();
        picture->sprite = game ? game->GetSprite(UIPlace::IcoMonsterPreview) : Sprite{};
        picture->SetEnabled(!picture->sprite.empty());
    }
    progress = 0.0f;
    UpdateProgress();
    if (levelToLoad.empty()) {
        // The game has just started: a returning player goes to the map, a new one into the first level.
        const PersistentDataManager* data = PersistentDataManager::Instance();
        LevelManager* session = LevelManager::Instance();
        if (data && data->UnlockedLevelCount() > 1) {
            if (session) session->LoadMenu();
            else engine::Scenes::LoadScene("MenuMap");
            return;
        }
        const Level* level = session ? session->GetCurrentLevel() : nullptr;
        if (!level || level->scene.empty()) {
            engine::Log::Error("No level to load");
            return;
        }
        levelToLoad = level->scene;
        if (GameManager* game = GameManager::Instance()) game->OnLevelStart();
    }
    CoreEvents::Current().onLevelLoadStarted.Raise();
    if (GameManager* game = GameManager::Instance(); game && game->adVideoInProgress) game->adVideoInProgress = false;
    StartSequence(LoadingSequence(levelToLoad));
}

// The name is taken by value because the sequence outlives the call that starts it and needs its
// own copy across the waits.
engine::Sequence LevelLoader::LoadingSequence(std::string sceneName) {
    co_await engine::WaitFrame{};
    engine::Time::SetTimeScale(1.0f); // a level never starts paused
    m_operation = engine::Scenes::LoadSceneAsync(sceneName);
    // The load replaces this scene (and ends this sequence with it) as soon as it is done.
    while (m_operation && !m_operation->isDone()) {
        progress = m_operation->progress();
        UpdateProgress();
        co_await engine::WaitFrame{};
    }
}

void LevelLoader::UpdateProgress() {
    // The platform's progress holds at 0.9 while the loaded scene activates.
    if (progress <= 0.9f) {
        // Stretches 0 to 0.9 over the whole bar: a progress of 0.45 gives 0.5. At exactly 0.9 the
        // bar is full while the caption still reads LOADING.
        m_bar = std::clamp(progress / 0.9f, 0.0f, 1.0f);
        m_caption = "LOADING...";
    } else {
        m_bar = 1.0f;
        m_caption = "STARTING...";
    }
    if (engine::Slider* bar = progressBar.get()) bar->SetValueWithoutNotify(m_bar);
    if (engine::Text* text = loadingText.get()) text->text = m_caption;
    if (engine::RectTransform* picture = gorl.get()) {
        glm::vec3 p = picture->transform().localPosition();
        // Moves the picture from -48 when empty to 24 when full; half a bar gives -12.
        p.y = m_bar * 72.0f - 48.0f;
        picture->transform().SetLocalPosition(p);
    }
    if (engine::RectTransform* glow = gorlGlow.get()) {
        glm::vec3 p = glow->transform().localPosition();
        // Runs from -504 to 504, so half a bar puts the glow at 0.
        p.x = m_bar * 1008.0f - 504.0f;
        glow->transform().SetLocalPosition(p);
    }
}
