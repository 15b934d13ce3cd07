#pragma once
// PlayerRageEmission: the monster's skin glows while it rages. Ten times a second of game time the
// skin's emission colour is set to the authored colour scaled by the seconds of rage left, ramping
// up over the pre-ignition at the start of a rage; black without rage; untouched during fire breath.
#include <cmath>

#include "platform/render/color.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/time/sequence.h"

namespace engine {
class Material;
}
class PlayerColliderScript;

class PlayerRageEmission : public engine::Behaviour {
public:
    static constexpr float delay = 0.1f; // seconds between updates
    static constexpr const char* EmissiveColour = "_EmissionColor";
    // A boss winding up a big attack pulses in this colour: three quick pulses over the wind-up (the
    // share of it still to come, 1 to 0), the last the brightest.
    static constexpr engine::Color kWarningColor{1.0f, 0.12f, 0.05f, 1.0f};
    static float WarningGlow(float warning) {
        const float pulse = 0.5f + 0.5f * std::cos(warning * 6.0f * 3.14159265f);
        return pulse * (1.2f - warning);
    }

    const engine::Color& emissionColor() const { return m_emissionColor; }

protected:
    // First frame: the body on this object, the first skinned mesh's own material below it, its authored
    // emission, the pre-ignition time; then the glow runs until the component is disabled.
    void Start() override;

private:
    engine::Sequence Glow();

    engine::Ref<PlayerColliderScript> playerColliderScript;
    // The renderer's own copy, held: a material put on the renderer later leaves this one glowing unseen.
    engine::MaterialPtr material;
    engine::Ref<engine::Component> m_renderer;
    engine::Color m_emissionColor{0.0f};
    float preIgnitionTime = 0.0f;
};

// The sRGB transfer of a linear intensity (0 and below give 0).
float LinearToGammaSpace(float value);
