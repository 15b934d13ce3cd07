/*
 * Drives the skin's emission colour from the state of the monster's body. The first frame collects
 * the body, the material with its authored colour and the pre-ignition time, then starts a loop
 * that polls the body's timers at a fixed step. A boss warning takes precedence over the rage
 * glow, and fire breath leaves the last colour in place.
 */
#include "monster/player_rage_emission.h"

#include <algorithm>
#include <cmath>

#include "monster/player_collider_script.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"

float LinearToGammaSpace(float value) {
    if (value <= 0.0f) return 0.0f;
    if (value <= 0.0031308f) return 12.92f * value;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

void PlayerRageEmission::Start() {
    playerColliderScript = engine::Ref<PlayerColliderScript>(gameObject()->GetComponent<PlayerColliderScript>());
    if (auto* skin = gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)) {
        m_renderer = engine::Ref<engine::Component>(skin);
        if (skin->material()) material = skin->sharedMaterials().front();
    }
    if (material) m_emissionColor = material->GetColor(EmissiveColour);
    // Without a body the pre-ignition time keeps its default of 0, so the ramp is skipped.
    if (const PlayerColliderScript* body = playerColliderScript.get())
        preIgnitionTime = body->settingsRecord().movementSettings.ragePreIgnitionTime;
    StartSequence(Glow());
}

engine::Sequence PlayerRageEmission::Glow() {
    float ignitionTime = preIgnitionTime;
    while (true) {
        const PlayerColliderScript* body = playerColliderScript.get();
        if (const float warning = body ? body->BossWarning() : 0.0f; warning > 0.0f) {
            if (material && m_renderer) material->SetColor(EmissiveColour, kWarningColor * LinearToGammaSpace(WarningGlow(warning)));
        } else if (body && body->FirebreathTime() <= 0.0f) {
            // Re-arms the ramp for the next rage; extending a rage that is still running does not
            // restart it.
            if (body->RageTime() == 0.0f) ignitionTime = preIgnitionTime;
            float r = body->RageTime();
            if (ignitionTime > 0.0f) {
                // The first second of the pre-ignition blends from its elapsed fraction to the rage value.
                const float elapsed = preIgnitionTime - ignitionTime;
                // With a pre-ignition of 2, 0.5 elapsed and 9.5 rage left: from = 0.25, r = 0.25 +
                // 9.25 * 0.5 = 4.875.
                const float from = preIgnitionTime > 0.0f ? elapsed / preIgnitionTime : 0.0f;
                r = from + (r - from) * std::clamp(elapsed, 0.0f, 1.0f);
                ignitionTime -= delay; // the step length, not the measured time
            }
            if (material && m_renderer) material->SetColor(EmissiveColour, m_emissionColor * LinearToGammaSpace(r));
        }
        co_await engine::WaitSeconds{delay};
    }
}
