/*
 * Builds the loading scene in code and registers it by name, so the scene manager can run the
 * builder when that scene is loaded. The builder creates the game-manager object first, then a
 * canvas object with the loader and four child widgets that the loader points at.
 */
#include "core/core_scenes.h"

#include "core/level_loader.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

engine::GameObject* CreateGameManagerObject() {
    engine::GameObject* object = engine::Instantiate(engine::TemplateRef{"GameManager"});
    if (!object) engine::Log::Error("GameManager template missing");
    return object;
}

namespace {
template <class T> T* AddChild(engine::GameObject* parent, const char* name) {
    return engine::CreateGameObject(name, parent)->AddComponent<T>();
}
} // namespace

// A missing template is only logged, and the screen is still built. The loader's references are
// set after AddComponent returns, so they are empty while the component is being added.
void BuildLoadingScene() {
    CreateGameManagerObject();
    engine::GameObject* screen = engine::CreateGameObject("LoadingScreen");
    screen->AddComponent<engine::Canvas>();
    LevelLoader* loader = screen->AddComponent<LevelLoader>();
    loader->progressBar = engine::Ref<engine::Slider>(AddChild<engine::Slider>(screen, "ProgressBar"));
    loader->loadingText = engine::Ref<engine::Text>(AddChild<engine::Text>(screen, "Caption"));
    loader->gorl = engine::Ref<engine::RectTransform>(AddChild<engine::RectTransform>(screen, "Gorl"));
    loader->gorlGlow = engine::Ref<engine::RectTransform>(AddChild<engine::RectTransform>(screen, "GorlGlow"));
}

void RegisterCoreScenes(engine::SceneManager& scenes) {
    scenes.Register("LoadingScene", [](engine::World&) { BuildLoadingScene(); });
}
