#pragma once
// Scene-wide look: fog, ambient light and sky, plus the quality switches the renderer honours.
// One set per world (RenderSystem::Resources()).
#include <string>

#include "platform/render/color.h"
#include "platform/render/material.h"
#include "platform/scene/enum_names.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
    float ambientIntensity = 1.0f;
    MaterialPtr skybox;           // nullptr: no sky

    // The current world's settings.
    static RenderSettings& Current();
};

struct QualitySettings {
    int pixelLightCount = 4;      // lights drawn per pixel; the rest per vertex or not at all

    static QualitySettings& Current();
};

} // namespace engine

STOMP_ENUM_NAMES(engine::FogMode, "Linear", "Exponential", "ExponentialSquared");
