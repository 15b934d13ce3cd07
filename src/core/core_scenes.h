#pragma once
// The game core's scene built in code: "LoadingScene" (the game-manager object and the loader). The
// map "MenuMap" and the level scenes are files (assets/scenes/<scene>.json). Needs RegisterCoreTypes()
// and the "GameManager" template.
namespace engine {
class SceneManager;
class GameObject;
} // namespace engine

void RegisterCoreScenes(engine::SceneManager& scenes);

// The game-manager object from its template (nullptr when the template is missing).
engine::GameObject* CreateGameManagerObject();

// The scene builder (also usable on its own in tests).
void BuildLoadingScene();
