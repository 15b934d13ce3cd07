#pragma once
// Lights of the scene; the renderer reads them each frame.
#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"

namespace engine {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Colors::white;
    float intensity = 1.0f;
    float range = 10.0f;          // point and spot lights, world units
    float spotAngle = 30.0f;      // degrees
    LightShadows shadows = LightShadows::None;
    int cullingMask = -1;         // layers lit

protected:
    void OnEnable() override;
};

} // namespace engine

STOMP_ENUM_NAMES(engine::LightType, "Spot", "Directional", "Point");
STOMP_ENUM_NAMES(engine::LightShadows, "None", "Hard", "Soft");
