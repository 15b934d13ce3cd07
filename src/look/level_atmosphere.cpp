/*
 * Awake writes the day look into the shared render settings and hands the night palette to the
 * level controller. After that, LateUpdate follows the scene's current fog colour and derives the
 * sky tint from it.
 */
#include "look/level_atmosphere.h"

#include <algorithm>

#include "core/level_controller.h"
#include "platform/render/render_settings.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace {
float Brightness(const engine::Color& c) { return 0.3f * c.r + 0.55f * c.g + 0.15f * c.b; }
} // namespace

engine::Color LevelAtmosphere::SkyFor(const engine::Color& fog) const {
    const float night = Brightness(nightFog), day = Brightness(dayFog);
    // With the default colours the day fog has brightness 0.818 and the night fog 0.099, so a fog
    // of 0.4585 gives t = 0.5. A day fog no brighter than the night fog yields the day sky, which
    // also avoids dividing by zero.
    const float t = day > night ? std::clamp((Brightness(fog) - night) / (day - night), 0.0f, 1.0f) : 1.0f;
    return engine::LerpColor(nightSky, daySky, t);
}

void LevelAtmosphere::Awake() {
    engine::RenderSettings& scene = engine::RenderSettings::Current();
    scene.fog = true;
    scene.fogMode = engine::FogMode::Linear;
    scene.fogStartDistance = fogStart;
    scene.fogEndDistance = fogEnd;
    scene.fogColor = dayFog;
    scene.ambientLight = dayAmbient;
    scene.ambientIntensity = 1.0f;
    m_sky = std::make_shared<engine::Material>("LevelSky", "Skybox/Gradient");
    m_sky->SetColor("_SkyTint", daySky);
    m_sky->SetColor("_GroundColor", groundColor);
    scene.skybox = m_sky;
    // The level controller reads the day look at its first frame; its night palette is the look's.
    if (LevelController* level = engine::FindObjectOfType<LevelController>()) {
        level->nightAmbientColor = nightAmbient;
        level->nightFogColor = nightFog;
        level->nightLightColor = nightSun;
    }
    transform().SetEulerAngles(sunAngles);
}

void LevelAtmosphere::LateUpdate() {
    transform().SetEulerAngles(sunAngles);
    const engine::RenderSettings& scene = engine::RenderSettings::Current();
    // A skybox that other code has put in place is left untouched.
    if (m_sky && scene.skybox == m_sky) m_sky->SetColor("_SkyTint", SkyFor(scene.fogColor));
}
