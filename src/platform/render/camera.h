#pragma once
// Cameras: the view the renderer draws, into the screen or into an off-screen picture
// (targetTexture). Cameras are drawn every frame in ascending depth order while enabled; a disabled
// camera is drawn only when code calls Render(). View space follows the usual GPU convention (the
// camera looks down -z), so worldToCameraMatrix flips z against the engine's z-forward space.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/color.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"
#include "platform/ui/rect.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct CameraRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;         // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;     // half the view height in world units
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    int cullingMask = -1;              // bit per layer drawn
    float depth = 0.0f;                // drawing order: lower first
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f}; // viewport, fractions of the target
    Ref<RenderTexture> targetTexture;  // empty: the screen

    // Width over height of the viewport, unless set.
    float aspect() const;
    void SetAspect(float aspect) { m_aspect = aspect; }
    void ResetAspect() { m_aspect = 0.0f; }
    // Viewport size in pixels (of the target picture, or of the screen).
    int pixelWidth() const;
    int pixelHeight() const;

    glm::mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const glm::mat4& m) { m_customView = true; m_view = m; }
    void ResetWorldToCameraMatrix() { m_customView = false; }
    glm::mat4 projectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& m) { m_customProjection = true; m_projection = m; }
    void ResetProjectionMatrix() { m_customProjection = false; }
    // This camera's projection with its near plane replaced by `clipPlane` (camera space, as a
    // plane (n, d) with n.p + d = 0), so nothing on the far side of a mirror is drawn.
    glm::mat4 CalculateObliqueMatrix(const glm::vec4& clipPlane) const;

    // Pixels from the lower-left corner of the viewport; z = distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    CameraRay ScreenPointToRay(const glm::vec2& pixel) const;

    // Draws this camera now (enabled or not), through the world's render system.
    void Render();

    // The first enabled camera on an active object tagged "MainCamera"; nullptr when none.
    static Camera* main();
    // The camera being drawn right now (inside OnWillRenderObject), else nullptr.
    static Camera* current();
    // Enabled cameras on active objects, in drawing order (depth, then creation).
    static std::vector<Camera*> allCameras();

protected:
    void OnEnable() override;

private:
    float m_aspect = 0.0f;
    bool m_customView = false, m_customProjection = false;
    glm::mat4 m_view{1.0f}, m_projection{1.0f};
};

// The sky a camera clears to (when its clear flags say Skybox), instead of the scene's.
class Skybox : public Behaviour {
public:
    MaterialPtr material;
};

} // namespace engine

STOMP_ENUM_NAMES(engine::CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");
