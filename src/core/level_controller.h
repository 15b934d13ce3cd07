#pragma once
// LevelController: applies a level scene's day or night lighting.
#include "core/settings_records.h"
#include "platform/render/camera.h"
#include "platform/render/color.h"
#include "platform/render/light.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class LevelController : public engine::Behaviour {
public:
    engine::Color dayLightColor{1.0f, 0.96f, 0.88f, 1.0f};
    engine::Color nightLightColor{0.45f, 0.5f, 0.75f, 1.0f};
    engine::Color nightFogColor{0.06f, 0.08f, 0.16f, 1.0f};
    engine::Color nightAmbientColor{0.12f, 0.14f, 0.25f, 1.0f};
    bool modifyScene = true; // day lighting is applied actively

    void OnUpdateLighting(DayNightTime mode);
    // Same with the enum's value (developer key, UI bindings).
    void OnUpdateLightingValue(int mode) { OnUpdateLighting(static_cast<DayNightTime>(mode)); }

protected:
    void Start() override;

private:
    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<engine::Light> gameLight;
    engine::Color dayFogColor{0.5f, 0.5f, 0.5f, 1.0f};     // the scene's fog as authored
    engine::Color dayAmbientColor{0.2f, 0.2f, 0.2f, 1.0f}; // the scene's ambient light as authored
};
