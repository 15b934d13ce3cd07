#pragma once
// LevelAtmosphere: the level's sky, sun, ambient light and fog. It sits on the sun (an object with a
// directional Light) and, at creation, writes the day look into the scene's render settings, so the
// level controller takes it as the authored day and switches to the night palette given here on
// night levels. Every frame it keeps the sun's direction fixed in the world (the sun rides along
// under the game camera) and tints the sky after the fog colour, so night skies go dark with the fog.
#include <glm/glm.hpp>

#include "platform/render/color.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

class LevelAtmosphere : public engine::Behaviour {
public:
    glm::vec3 sunAngles{52.0f, -38.0f, 0.0f};   // world Euler angles of the sunlight, degrees
    engine::Color dayAmbient{0.50f, 0.52f, 0.58f, 1.0f};
    engine::Color dayFog{0.74f, 0.83f, 0.93f, 1.0f};
    engine::Color daySky{0.28f, 0.52f, 0.90f, 1.0f};
    engine::Color nightAmbient{0.25f, 0.28f, 0.42f, 1.0f};
    engine::Color nightFog{0.07f, 0.09f, 0.19f, 1.0f};
    engine::Color nightSky{0.01f, 0.02f, 0.07f, 1.0f};
    engine::Color nightSun{0.60f, 0.68f, 1.0f, 1.0f};
    engine::Color groundColor{0.30f, 0.32f, 0.30f, 1.0f};
    float fogStart = 45.0f;   // linear fog, world units from the camera
    float fogEnd = 190.0f;

    // The sky colour for a fog colour: the day sky for the day fog, the night sky for the night fog,
    // blended by brightness between them.
    engine::Color SkyFor(const engine::Color& fog) const;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::MaterialPtr m_sky;
};
