#pragma once
// Ambient effects: flowing textures, a one-time random tilt and size, a self-switching-off timer, a
// looping spin/bob/pulse animator and a planar mirror. None of them reads or writes game state.
#include <cstdint>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/physics/layers.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

// Scrolls the renderer's own material copy along v, at most about thirty times a second and only
// while some camera draws it. Objects start out of step by up to one second.
class UVScroller : public engine::Behaviour {
public:
    static constexpr float updateDelayThreshold = 0.033f;
    float scrollSpeed = 0.5f;
    engine::Ref<engine::Renderer> rend; // the own object's renderer when not set

    const glm::vec2& offsetValue() const { return m_offsetValue; }

protected:
    void Start() override;
    void Update() override;

private:
    glm::vec2 m_offsetValue{0.0f};
    float m_timeSinceLastUpdate = 0.0f;
};

// On its first frame: a random tilt (0..19 degrees) and heading (0..359), and with useScale a random
// uniform size of 0.75..1.25.
class RandomRotator : public engine::Behaviour {
public:
    bool useScale = false;

protected:
    void Start() override;
};

// Switches its own object off on the first frame after `time` seconds on; switching it on again
// restarts the count.
class TimedDisable : public engine::Behaviour {
public:
    float time = 1.0f;
    float current() const { return m_current; }

protected:
    void OnEnable() override { m_current = time; }
    void Update() override;

private:
    float m_current = 0.0f;
};

// Looping decoration: spin, bob back and forth along the own z axis (a fixed distance per frame),
// and pulse in size between two scales.
class AnimationScript : public engine::Behaviour {
public:
    bool isAnimated = false;
    bool isRotating = false;
    bool isFloating = false;
    bool isScaling = false;
    glm::vec3 rotationAngle{0.0f};
    float rotationSpeed = 0.0f;
    float floatSpeed = 0.0f;
    float floatRate = 0.0f;
    glm::vec3 startScale{0.0f};
    glm::vec3 endScale{0.0f};
    float scaleSpeed = 0.0f;
    float scaleRate = 0.0f;

    bool goingUp() const { return m_goingUp; }
    bool scalingUp() const { return m_scalingUp; }

protected:
    void Update() override;

private:
    bool m_goingUp = true;
    float m_floatTimer = 0.0f;
    bool m_scalingUp = true;
    float m_scaleTimer = 0.0f;
};

// A planar mirror: before its object is drawn, the scene is drawn once more from the main camera
// reflected in the plane through the object with its up axis as normal, into a small picture handed
// to the renderer's materials as "_ReflectionTex". A reflection is never drawn inside a reflection.
class MirrorReflection : public engine::Behaviour, public engine::RenderObjectCallbacks {
public:
    bool m_DisablePixelLights = true;
    int m_TextureSize = 256;
    float m_ClipPlaneOffset = 0.07f;
    uint32_t m_ReflectLayers = engine::LayerMasks::All;

    void OnWillRenderObject(engine::Camera& camera) override;

    engine::RenderTexture* reflectionTexture() const { return m_ReflectionTexture.get(); }
    // The reflection camera made for a viewing camera, or nullptr.
    engine::Camera* ReflectionCameraFor(const engine::Camera& viewing) const;
    size_t reflectionCameraCount() const { return m_ReflectionCameras.size(); }

protected:
    void OnDisable() override;

private:
    engine::Camera* CreateMirrorObjects(engine::Camera& viewing);
    static void UpdateCameraModes(const engine::Camera& src, engine::Camera& dest);
    glm::vec4 CameraSpacePlane(const engine::Camera& camera, const glm::vec3& position, const glm::vec3& normal,
                               float sideSign) const;

    std::unordered_map<uint64_t, engine::Ref<engine::Camera>> m_ReflectionCameras; // by viewing camera
    engine::Ref<engine::RenderTexture> m_ReflectionTexture;
    int m_OldReflectionTextureSize = 0;
};

// The reflection matrix of the plane n.p + d = 0 (n unit length).
glm::mat4 CalculateReflectionMatrix(const glm::vec4& plane);
