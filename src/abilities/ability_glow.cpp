/*
 * Polls the PlayerColliderScript on the same game object each frame and shows its state as glow
 * and effects. AbilityEmission writes one emission colour by priority: boss warning, then fire
 * breath, then rage, else dark. Its two flags carry state between frames, so that black is written
 * once when a glow ends and the rage delay is loaded anew after a dark frame. RageFXEnabler
 * switches its objects on while rage lasts. Start fetches the component, and without it both
 * Updates do nothing.
 */
#include "abilities/ability_glow.h"

#include <algorithm>

#include "monster/player_collider_script.h"
#include "monster/player_rage_emission.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/time/time.h"

// ---- AbilityEmission ----

void AbilityEmission::Start() {
    playerColliderScript = engine::Ref<PlayerColliderScript>(gameObject()->GetComponent<PlayerColliderScript>());
    if (auto* skin = gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)) {
        m_renderer = engine::Ref<engine::Component>(skin);
        if (skin->material()) m_material = skin->sharedMaterials().front();
    }
    // The rage colour has to be read before the next line paints the material black; the other way
    // round rage would glow black.
    if (engine::Material* m = material()) m_rageColor = m->GetColor(EmissionColor);
    SetEmission(engine::Colors::black);
    rageIgnitionTime = 0.0f;
}

void AbilityEmission::SetEmission(const engine::Color& color) {
    if (engine::Material* m = material()) m->SetColor(EmissionColor, color);
}

void AbilityEmission::Update() {
    const PlayerColliderScript* body = playerColliderScript.get();
    if (!body) return;
    const float f = body->FirebreathTime();
    const float r = body->RageTime();
    if (const float warning = body->BossWarning(); warning > 0.0f) {
        SetEmission(PlayerRageEmission::kWarningColor * LinearToGammaSpace(PlayerRageEmission::WarningGlow(warning)));
        firebreathFlag = true; // dark again once it is over
    } else if (f > 0.0f) {
        // Rises over the first 2 seconds of a 4.5-second breath, holds, fades over its last second.
        const float intensity = f < 1.0f ? f : std::clamp(PlayerColliderScript::kFireBreathDuration - f, 0.0f, 2.0f);
        SetEmission(firebreathColor * LinearToGammaSpace(intensity));
        firebreathFlag = true;
    } else if (r > 0.0f) {
        if (rageIgnitionFlag) {
            rageIgnitionTime = body->settingsRecord().movementSettings.ragePreIgnitionTime;
            rageIgnitionFlag = false;
        }
        // Dark until the last second of the pre-ignition, then with the rage seconds left.
        const float intensity = r * (1.0f - std::clamp(rageIgnitionTime, 0.0f, 1.0f));
        // With 5 rage seconds and 0.25 of the delay left, the intensity is 5 * 0.75 = 3.75.
        SetEmission(m_rageColor * LinearToGammaSpace(intensity));
        rageIgnitionTime -= engine::Time::deltaTime();
    } else {
        // The flag is false if rage has glowed since the last dark frame. Setting it true below
        // makes the next rage read its delay again.
        if (!rageIgnitionFlag) SetEmission(engine::Colors::black);
        if (firebreathFlag) {
            firebreathFlag = false;
            SetEmission(engine::Colors::black);
        }
        rageIgnitionFlag = true;
    }
}

// ---- RageFXEnabler ----

void RageFXEnabler::Start() {
    playerColliderScript = engine::Ref<PlayerColliderScript>(gameObject()->GetComponent<PlayerColliderScript>());
    Enable(false);
}

void RageFXEnabler::Update() {
    const PlayerColliderScript* body = playerColliderScript.get();
    if (!body) return;
    if (body->RageTime() > 0.0f && !m_isEnabled) Enable(true);
    else if (body->RageTime() <= 0.0f && m_isEnabled) Enable(false);
}

void RageFXEnabler::Enable(bool isEnable) {
    for (const auto& object : fx) engine::SetActiveIfPresent(object.get(), isEnable);
    m_isEnabled = isEnable;
}
