#pragma once
// Glows on the monster's body. AbilityEmission makes the skin glow in the fire-breath colour while the
// monster breathes fire (that glow wins over rage) and in its authored colour while it rages;
// RageFXEnabler shows a set of effect objects while the monster rages.
#include <string>
#include <vector>

#include "platform/render/color.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"

namespace engine {
class Material;
}
class PlayerColliderScript;

class AbilityEmission : public engine::Behaviour {
public:
    static constexpr const char* EmissionColor = "_EmissionColor";

    engine::Color firebreathColor{1.0f, 0.45f, 0.1f, 1.0f};

    const engine::Color& rageColor() const { return m_rageColor; }
    engine::Material* material() const { return m_renderer ? m_material.get() : nullptr; }

protected:
    // First frame: the body on this object and the first skinned mesh's own material below it; its
    // authored emission becomes the rage colour and the skin starts dark.
    void Start() override;
    void Update() override;

private:
    void SetEmission(const engine::Color& color);

    engine::Color m_rageColor{0.0f};
    engine::Ref<PlayerColliderScript> playerColliderScript;
    // The renderer's own copy, held: a material put on the renderer later leaves this one glowing unseen.
    engine::MaterialPtr m_material;
    engine::Ref<engine::Component> m_renderer;
    bool rageIgnitionFlag = false;
    bool firebreathFlag = false;
    float rageIgnitionTime = 0.0f;
};

class RageFXEnabler : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> fx;

    // Shows (true) or hides every object of fx.
    void Enable(bool isEnable);
    bool isEnabled() const { return m_isEnabled; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<PlayerColliderScript> playerColliderScript;
    bool m_isEnabled = false;
};
