/*
 * Takes the scene's fog and ambient light as the day colours at start, then writes the light, fog
 * and ambient colours for the level's time of day. The capture has to come before the first
 * lighting change, because both use the same render settings.
 */
#include "core/level_controller.h"

#include "core/level_session.h"
#include "platform/render/render_settings.h"
#include "platform/scene/world.h"

void LevelController::Start() {
    gameLight = engine::Ref<engine::Light>(engine::FindObjectOfType<engine::Light>());
    engine::Camera* camera = engine::Camera::main();
    gameCamera = engine::Ref<engine::Camera>(camera ? camera : engine::FindObjectOfType<engine::Camera>());
    const engine::RenderSettings& scene = engine::RenderSettings::Current();
    dayFogColor = scene.fogColor;
    dayAmbientColor = scene.ambientLight;
    const LevelManager* session = LevelManager::InstanceOrNull();
    const Level* level = session ? session->GetCurrentLevel() : nullptr;
    // Without a session or a level record the scene starts as day.
    OnUpdateLighting(level ? level->dayTime : DayNightTime::Day);
}

// Night is applied whatever modifyScene says; day is applied only when it is set. A missing light
// does not stop the fog and ambient changes.
void LevelController::OnUpdateLighting(DayNightTime mode) {
    engine::RenderSettings& scene = engine::RenderSettings::Current();
    engine::Light* light = gameLight.get();
    if (mode == DayNightTime::Night) {
        if (light) {
            light->intensity = 0.5f;
            light->color = nightLightColor;
        }
        scene.fogColor = nightFogColor;
        scene.ambientLight = nightAmbientColor;
    } else if (mode == DayNightTime::Day && modifyScene) {
        if (light) {
            light->intensity = 1.0f;
            light->color = dayLightColor;
        }
        scene.fogColor = dayFogColor;
        scene.ambientLight = dayAmbientColor;
    }
    // Uses the fog in force after the branches, so the background matches it even when neither
    // branch ran.
    if (engine::Camera* camera = gameCamera.get()) camera->backgroundColor = scene.fogColor;
}
