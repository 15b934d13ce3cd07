#include "monster/camera_occlusion.h"

#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"

namespace {
// What a collider belongs to, as far as fading goes: the body's object for a loose piece, the
// building or prop root for one of their colliders; none for what never fades.
engine::GameObject* FadedObject(const engine::RaycastHit& hit) {
    engine::GameObject* object = hit.gameObject();
    if (!object || object->CompareTag("Gorlax") || object->CompareTag("Terrain")) return nullptr;
    if (object->CompareTag("Building") || object->CompareTag("Utility")) return object;
    if (engine::Rigidbody* body = hit.rigidbody(); body && body->loosePiece()) return object;
    return nullptr;
}
} // namespace

void OcclusionFader::Update(const glm::vec3& eye, const glm::vec3& target) {
    const glm::vec3 along = target - eye;
    const float distance = glm::length(along);
    // Fading is only seen in a drawn picture: a world that draws nothing casts no rays for it.
    if (const engine::RenderSystem* render = engine::RenderSystem::Find(); render && render->cameraPass() != engine::CameraPass::Full) {
        Clear();
        // The rays took what was made this frame into the physics world at this point, and the order
        // of later steps follows from when that happened: that much is still done.
        if (distance > 1e-3f)
            if (engine::PhysicsWorld* physics = engine::Physics::world()) physics->TakeInPending();
        return;
    }
    for (Faded& f : m_faded) f.seen = false;
    if (distance > 1e-3f) {
        // Both ways: a ray that starts inside a box does not see that box, and the eye may stand inside
        // a building or a pile of rubble.
        const glm::vec3 direction = along / distance;
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(eye, direction, distance))
            if (engine::GameObject* object = FadedObject(hit)) Fade(*object);
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(target, -direction, distance))
            if (engine::GameObject* object = FadedObject(hit)) Fade(*object);
    }
    // What stands in the way no longer comes back as it was.
    std::erase_if(m_faded, [](Faded& f) {
        if (f.seen) return false;
        if (engine::Renderer* r = f.renderer.get()) r->SetPropertyBlock(f.before);
        return true;
    });
}

void OcclusionFader::Fade(engine::GameObject& object) {
    for (engine::Renderer* renderer : object.GetComponentsInChildren<engine::Renderer>()) {
        auto known = std::find_if(m_faded.begin(), m_faded.end(),
                                  [renderer](const Faded& f) { return f.renderer.get() == renderer; });
        if (known != m_faded.end()) {
            known->seen = true;
            continue;
        }
        Faded faded{engine::Ref<engine::Renderer>(renderer), {}, true};
        renderer->GetPropertyBlock(faded.before);
        engine::MaterialPropertyBlock see_through = faded.before;
        engine::Color colour = renderer->ResolveColor(0, "_Color");
        colour.a = std::min(colour.a, kFadedAlpha);
        see_through.SetColor("_Color", colour);
        renderer->SetPropertyBlock(see_through);
        m_faded.push_back(std::move(faded));
    }
}

void OcclusionFader::Clear() {
    for (Faded& f : m_faded)
        if (engine::Renderer* r = f.renderer.get()) r->SetPropertyBlock(f.before);
    m_faded.clear();
}

bool OcclusionFader::IsFaded(const engine::Renderer* renderer) const {
    return std::any_of(m_faded.begin(), m_faded.end(), [renderer](const Faded& f) { return f.renderer.get() == renderer; });
}
