/*
 * Animates scenery from frame callbacks and draws a planar mirror. The simple effects stand alone
 * and keep their own timers. The mirror works per draw: OnWillRenderObject gets a texture and a
 * disabled camera from CreateMirrorObjects, copies the main camera's settings, reflects its view
 * matrix in the mirror plane, renders, and hands the texture to the materials. A flag kept per
 * world is shared by the mirrors in it, while the pixel light and culling settings are changed for
 * the render and then put back.
 */
#include "city/ambient_effects.h"

#include <string>

#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace {
// A reflection is being drawn in this world (a mirror seen by a reflection camera draws nothing).
struct MirrorRenderState {
    bool insideRendering = false;
};
} // namespace

// --- UVScroller ---

void UVScroller::Start() {
    if (!rend) rend = gameObject()->GetComponent<engine::Renderer>();
    const float r = engine::Random::value();
    // Starting below zero delays the first step: with r = 0.6 the texture begins at offset 0.6 and
    // first moves after about 0.633 seconds of being visible.
    m_timeSinceLastUpdate = -r;
    m_offsetValue = glm::vec2(0.0f, r);
}

void UVScroller::Update() {
    engine::Renderer* renderer = rend.get();
    // Time out of view is not counted, so the texture goes on from where it stopped.
    if (!renderer || !renderer->isVisible()) return;
    m_timeSinceLastUpdate += engine::Time::deltaTime();
    if (m_timeSinceLastUpdate <= updateDelayThreshold) return;
    m_offsetValue.y += scrollSpeed * m_timeSinceLastUpdate;
    if (engine::Material* material = renderer->material()) material->SetMainTextureOffset(m_offsetValue);
    m_timeSinceLastUpdate = 0.0f;
}

// --- RandomRotator ---

void RandomRotator::Start() {
    const float tilt = static_cast<float>(engine::Random::Range(0, 20));
    const float heading = static_cast<float>(engine::Random::Range(0, 360));
    transform().Rotate(glm::vec3(tilt, heading, 0.0f), engine::Space::Self);
    const float s = engine::Random::Range(0.75f, 1.25f);
    if (useScale) transform().SetLocalScale(glm::vec3(s));
}

// --- TimedDisable ---

void TimedDisable::Update() {
    // Tested before the subtraction, so the object stays on for the frame that crosses zero: with
    // time = 1 and frames of 0.4 seconds the counter runs 1, 0.6, 0.2, -0.2, and the fourth Update
    // switches it off.
    if (m_current < 0.0f) gameObject()->SetActive(false);
    m_current -= engine::Time::deltaTime();
}

// --- AnimationScript ---

void AnimationScript::Update() {
    if (!isAnimated) return;
    const float dt = engine::Time::deltaTime();
    if (isRotating) transform().Rotate(rotationAngle * rotationSpeed * dt, engine::Space::Self);
    // The step below is not scaled by dt, so the dt test is what holds the object still while time
    // is stopped.
    if (isFloating && dt > 0.0f) {
        m_floatTimer += dt;
        transform().Translate(glm::vec3(0.0f, 0.0f, floatSpeed), engine::Space::Self);
        if (m_floatTimer >= floatRate) {
            // The sign turns at the end of the first interval and then at every second one: one
            // interval forward, two back, two forward. At a steady frame rate the bob is therefore
            // centred on the starting place.
            if (m_goingUp) {
                floatSpeed = -floatSpeed;
                m_goingUp = false;
            } else {
                m_goingUp = true;
            }
            m_floatTimer = 0.0f;
        }
    }
    if (isScaling) {
        m_scaleTimer += dt;
        const glm::vec3 goal = m_scalingUp ? endScale : startScale;
        // Covers a share of the remaining gap, so the change slows as it nears the goal: a
        // scaleSpeed of 2 with a 0.02 second frame closes 4 percent of it.
        transform().SetLocalScale(glm::mix(transform().localScale(), goal, scaleSpeed * dt));
        if (m_scaleTimer >= scaleRate) {
            m_scaleTimer = 0.0f;
            m_scalingUp = !m_scalingUp;
        }
    }
}

// --- MirrorReflection ---

glm::mat4 CalculateReflectionMatrix(const glm::vec4& p) {
    glm::mat4 m(1.0f); // column-major: m[column][row]
    // The entries follow from q' = q - 2(n.q + d)n. For the plane y = 2, given as (0, 1, 0, -2),
    // the new height is -y + 4, so a point at height 5 lands at -1, three units below the plane
    // instead of above.
    m[0][0] = 1.0f - 2.0f * p.x * p.x;
    m[1][0] = -2.0f * p.x * p.y;
    m[2][0] = -2.0f * p.x * p.z;
    m[3][0] = -2.0f * p.w * p.x;
    m[0][1] = -2.0f * p.y * p.x;
    m[1][1] = 1.0f - 2.0f * p.y * p.y;
    m[2][1] = -2.0f * p.y * p.z;
    m[3][1] = -2.0f * p.w * p.y;
    m[0][2] = -2.0f * p.z * p.x;
    m[1][2] = -2.0f * p.z * p.y;
    m[2][2] = 1.0f - 2.0f * p.z * p.z;
    m[3][2] = -2.0f * p.w * p.z;
    return m;
}

engine::Camera* MirrorReflection::ReflectionCameraFor(const engine::Camera& viewing) const {
    auto it = m_ReflectionCameras.find(viewing.handle().key());
    return it == m_ReflectionCameras.end() ? nullptr : it->second.get();
}

void MirrorReflection::OnWillRenderObject(engine::Camera&) {
    engine::World* world = engine::World::Current();
    auto* renderer = gameObject()->GetComponent<engine::Renderer>();
    engine::Camera* viewing = engine::Camera::main();
    if (!world || !isActiveAndEnabled() || !renderer || !renderer->sharedMaterial() || !viewing) return;
    MirrorRenderState& state = world->Context<MirrorRenderState>();
    // Render below can reach this callback again for a mirror in view, and the flag ends that
    // recursion. It is cleared only on the last line, so a return added in between would leave the
    // mirrors of this world switched off.
    if (state.insideRendering) return;
    state.insideRendering = true;

    engine::Camera* reflectionCamera = CreateMirrorObjects(*viewing);
    const glm::vec3 position = transform().position();
    const glm::vec3 normal = transform().up();

    engine::QualitySettings& quality = engine::QualitySettings::Current();
    const int oldPixelLightCount = quality.pixelLightCount;
    if (m_DisablePixelLights) quality.pixelLightCount = 0;

    UpdateCameraModes(*viewing, *reflectionCamera);

    // The offset moves the plane along its normal: a mirror at height 2 facing up gets d = -2.07
    // with the default 0.07, which is the plane y = 2.07. CameraSpacePlane shifts by the same
    // amount, so clipping and reflection agree.
    const float d = -glm::dot(normal, position) - m_ClipPlaneOffset;
    const glm::mat4 reflection = CalculateReflectionMatrix(glm::vec4(normal, d));
    const glm::vec3 viewingPosition = viewing->transform().position();
    const glm::vec3 mirroredPosition = glm::vec3(reflection * glm::vec4(viewingPosition, 1.0f));
    reflectionCamera->SetWorldToCameraMatrix(viewing->worldToCameraMatrix() * reflection);

    // Needs the view matrix set just above, as the plane is expressed in the reflection camera's
    // space. The oblique projection puts the near plane on the mirror, which cuts off what lies
    // behind it.
    const glm::vec4 clipPlane = CameraSpacePlane(*reflectionCamera, position, normal, 1.0f);
    reflectionCamera->SetProjectionMatrix(viewing->CalculateObliqueMatrix(clipPlane));

    reflectionCamera->cullingMask = static_cast<int>(m_ReflectLayers & ~(1u << 4));
    reflectionCamera->targetTexture = m_ReflectionTexture;
    const bool oldCulling = engine::Graphics::invertCulling();
    // A reflection reverses the winding of triangles, so without this the back faces would be
    // drawn in place of the front ones.
    engine::Graphics::SetInvertCulling(true);
    engine::Transform& cameraTransform = reflectionCamera->transform();
    cameraTransform.SetPosition(mirroredPosition);
    const glm::vec3 euler = viewing->transform().eulerAngles();
    cameraTransform.SetEulerAngles(glm::vec3(0.0f, euler.y, euler.z));
    reflectionCamera->Render();
    cameraTransform.SetPosition(viewingPosition);
    engine::Graphics::SetInvertCulling(oldCulling);

    for (const engine::MaterialPtr& material : renderer->sharedMaterials())
        if (material && material->HasProperty("_ReflectionTex"))
            material->SetTexture("_ReflectionTex", m_ReflectionTexture.get());

    if (m_DisablePixelLights) quality.pixelLightCount = oldPixelLightCount;
    state.insideRendering = false;
}

engine::Camera* MirrorReflection::CreateMirrorObjects(engine::Camera& viewing) {
    // True on first use, after OnDisable and when m_TextureSize has changed.
    if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
        if (engine::RenderTexture* old = m_ReflectionTexture.get()) engine::RenderTexture::Destroy(old);
        m_ReflectionTexture = engine::RenderTexture::New({.width = m_TextureSize,
                                                          .height = m_TextureSize,
                                                          .depthBits = 16,
                                                          .name = "__MirrorReflection" + std::to_string(GetInstanceID()),
                                                          .powerOfTwo = true,
                                                          .dontSave = true});
        m_OldReflectionTextureSize = m_TextureSize;
    }
    if (engine::Camera* existing = ReflectionCameraFor(viewing)) return existing;
    engine::GameObject* object = engine::CreateGameObject("Mirror Refl Camera id" + std::to_string(GetInstanceID()) +
                                                          " for " + std::to_string(viewing.GetInstanceID()));
    object->SetDontSave(true);
    auto* camera = object->AddComponent<engine::Camera>();
    camera->SetEnabled(false); // drawn only on demand
    object->AddComponent<engine::Skybox>();
    object->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    m_ReflectionCameras[viewing.handle().key()] = camera;
    return camera;
}

void MirrorReflection::UpdateCameraModes(const engine::Camera& src, engine::Camera& dest) {
    dest.clearFlags = src.clearFlags;
    dest.backgroundColor = src.backgroundColor;
    if (src.clearFlags == engine::CameraClearFlags::Skybox) {
        const auto* sky = src.gameObject()->GetComponent<engine::Skybox>();
        auto* mySky = dest.gameObject()->GetComponent<engine::Skybox>();
        if (mySky) {
            if (!sky || !sky->material) {
                mySky->SetEnabled(false);
            } else {
                mySky->SetEnabled(true);
                mySky->material = sky->material;
            }
        }
    }
    dest.farClipPlane = src.farClipPlane;
    dest.nearClipPlane = src.nearClipPlane;
    dest.orthographic = src.orthographic;
    dest.fieldOfView = src.fieldOfView;
    dest.SetAspect(src.aspect());
    dest.orthographicSize = src.orthographicSize;
}

glm::vec4 MirrorReflection::CameraSpacePlane(const engine::Camera& camera, const glm::vec3& position,
                                             const glm::vec3& normal, float sideSign) const {
    const glm::vec3 offsetPosition = position + normal * m_ClipPlaneOffset;
    const glm::mat4 m = camera.worldToCameraMatrix();
    const glm::vec3 cameraPosition = glm::vec3(m * glm::vec4(offsetPosition, 1.0f));
    const glm::vec3 cameraNormal = glm::normalize(glm::vec3(m * glm::vec4(normal, 0.0f))) * sideSign;
    return glm::vec4(cameraNormal, -glm::dot(cameraPosition, cameraNormal));
}

void MirrorReflection::OnDisable() {
    if (engine::RenderTexture* texture = m_ReflectionTexture.get()) engine::RenderTexture::Destroy(texture);
    m_ReflectionTexture.reset();
    // The size and the camera map are cleared along with the objects, so the first draw after
    // enabling builds a new texture and camera.
    m_OldReflectionTextureSize = 0;
    for (auto& [key, camera] : m_ReflectionCameras)
        if (engine::Camera* c = camera.get()) engine::Destroy(c->gameObject());
    m_ReflectionCameras.clear();
}
