/*
 * Works out a camera's viewport size, its matrices and the conversions between world points and
 * pixels, and finds cameras in the current world. Both conversions go through worldToCameraMatrix
 * and projectionMatrix, so custom matrices affect them too. The viewport size feeds the aspect
 * ratio and, through it, the projection. Drawing is left to RenderSystem, while main() keeps a
 * list of enabled cameras in the world's context.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/screen.h"

namespace engine {

int Camera::pixelWidth() const {
    const RenderTexture* t = targetTexture.get();
    const float w = static_cast<float>(t ? t->width() : Screen::width());
    // At least one pixel, because ScreenPointToRay divides by it. Half of a 1920-pixel target
    // gives 960.
    return std::max(1, static_cast<int>(std::lround(w * std::clamp(rect.width, 0.0f, 1.0f))));
}
int Camera::pixelHeight() const {
    const RenderTexture* t = targetTexture.get();
    const float h = static_cast<float>(t ? t->height() : Screen::height());
    return std::max(1, static_cast<int>(std::lround(h * std::clamp(rect.height, 0.0f, 1.0f))));
}

float Camera::aspect() const {
    if (m_aspect > 0.0f) return m_aspect;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

glm::mat4 Camera::worldToCameraMatrix() const {
    if (m_customView) return m_view;
    const Transform& t = transform();
    // Scale is left out, so a scaled object does not stretch the view. A point 5 units ahead has z
    // = 5 here and z = -5 after the flip.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    if (m_customProjection) return m_projection;
    const float nearPlane = std::max(1e-4f, nearClipPlane);
    // Far stays at least 0.001 beyond near, so the depth range is not empty: near 0.3 with far 0.1
    // gives 0.301.
    const float farPlane = std::max(nearPlane + 1e-3f, farClipPlane);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), nearPlane, farPlane);
}

glm::mat4 Camera::CalculateObliqueMatrix(const glm::vec4& clipPlane) const {
    glm::mat4 p = projectionMatrix();
    auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    // The far corner of the view volume on the side the plane's normal points to, in camera space.
    // Scaling by 2 / dq makes c.q = 2, so the new depth there is 2 - 1 = 1, the far limit.
    const glm::vec4 q = glm::inverse(p) * glm::vec4(sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f);
    const float dq = glm::dot(clipPlane, q);
    if (std::fabs(dq) < 1e-12f) return p;
    const glm::vec4 c = clipPlane * (2.0f / dq);
    // The third row becomes c minus the fourth row (glm is column-major: p[column][row]).
    for (int col = 0; col < 4; ++col) p[col][2] = c[col] - p[col][3];
    return p;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // Avoids dividing by zero. Behind a perspective camera w is negative, so x and y come out
    // mirrored; the returned z is then negative too.
    const float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()), (ndc.y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), -view.z};
}

CameraRay Camera::ScreenPointToRay(const glm::vec2& pixel) const {
    const glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // Maps 0 to -1 and the full size to 1: pixel 600 of 800 gives 0.5.
    const glm::vec2 ndc(pixel.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f, pixel.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f);
    glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 f = inv * glm::vec4(ndc, 1.0f, 1.0f);
    n /= n.w;
    f /= f.w;
    CameraRay ray;
    // The ray starts on the near plane, not at the camera's position.
    ray.origin = glm::vec3(n);
    const glm::vec3 d = glm::vec3(f) - glm::vec3(n);
    ray.direction = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f, 0.0f, 1.0f);
    return ray;
}

void Camera::OnEnable() {
    if (RenderSystem* s = RenderSystem::Find()) s->Track(this);
}

void Camera::Render() {
    if (RenderSystem* s = RenderSystem::Find()) s->RenderCamera(*this);
}

namespace {
// The cameras that were active and enabled when taken, in the order main() looks (objects in creation
// order, then their components). One that stops being enabled is passed over; the list is taken
// again only when a camera is enabled since. The tag is read on each call, so a camera tagged or
// untagged is seen at once.
struct EnabledCameras {
    bool valid = false;
    uint64_t logEnd = 0;
    std::vector<Ref<Camera>> cameras;
};
} // namespace

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    EnabledCameras& cache = w->Context<EnabledCameras>();
    bool newCamera = false;
    // The first call finds `valid` false and takes a full list. Later calls look at what was
    // enabled since logEnd; a false result or a new camera takes the list again.
    const bool logged = cache.valid && w->ForEachEnabledSince(cache.logEnd, [&newCamera](Component* c) {
        newCamera = newCamera || ComponentCast<Camera>(c);
    });
    // Moves on even when the list is kept, so the next call does not go over the same entries.
    cache.logEnd = w->enableLogEnd();
    if (!logged || newCamera) {
        cache.valid = true;
        cache.cameras.clear();
        std::vector<Camera*> cameras;
        for (GameObject* o : w->allObjects()) {
            if (!o->activeInHierarchy()) continue;
            cameras.clear();
            o->GetComponents(cameras);
            for (Camera* c : cameras)
                if (c->isActiveAndEnabled()) cache.cameras.emplace_back(c);
        }
    }
    // Enabled state is tested again because disabling a camera does not renew the list.
    for (const Ref<Camera>& ref : cache.cameras)
        if (Camera* c = ref.get(); c && c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current() {
    RenderSystem* s = RenderSystem::Find();
    return s ? s->currentCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    // Without a render system, the world is searched directly and filtered here.
    if (RenderSystem* s = RenderSystem::Find()) return s->CamerasInDrawOrder();
    std::vector<Camera*> out;
    World* w = World::Current();
    if (!w) return out;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

} // namespace engine
