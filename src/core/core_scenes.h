#pragma once
// The game core's scenes built in code: "LoadingScene" (the game-manager object and the loader) and
// "MenuMap" (the game-manager object, the daily reward and the upgrade window). Level scenes are
// files (assets/scenes/<scene>.json). Needs RegisterCoreTypes() and the "GameManager" template.
namespace engine {
class SceneManager;
class GameObject;
} // namespace engine

void RegisterCoreScenes(engine::SceneManager& scenes);

// The game-manager object from its template (nullptr when the template is missing).
engine::GameObject* CreateGameManagerObject();

// Scene builders (also usable on their own in tests).
void BuildLoadingScene();
void BuildMenuMapScene();
