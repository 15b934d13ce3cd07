#include "monster/camera_controller.h"

#include <algorithm>

#include "city/city_events.h"
#include "core/game_manager.h"
#include "hud/ingame_controller.h"
#include "monster/monster_selector.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"

namespace {
constexpr int kDepthBits = 24;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Back to normal speed, unless something changed the time scale during the hold (a window opening
// keeps its stop).
void ReleaseHitStopScale() {
    if (engine::Time::timeScale() == CameraController::kHitStopScale) engine::Time::SetTimeScale(1.0f);
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// The direction on the ground plane (straight up or down: forward).
glm::vec3 Flat(const glm::vec3& v) {
    // The threshold keeps normalize from dividing by a length of zero when the vector has no
    // horizontal part.
    const glm::vec3 flat(v.x, 0.0f, v.z);
    return glm::dot(flat, flat) > 1e-12f ? glm::normalize(flat) : glm::vec3(0.0f, 0.0f, 1.0f);
}
} // namespace

void CameraController::TriggerEffect(CameraEffect eff) {
    CameraController* camera = InstanceOrNull();
    if (!camera) return;
    switch (eff) {
    case CameraEffect::Shake:
        camera->m_shakeDuration = kShakeDuration;
        camera->m_shakeStrength = 1.0f;
        break;
    case CameraEffect::Duck: camera->m_duckAmount = kDuckAmount; break;
    case CameraEffect::None: break;
    }
}

void CameraController::Awake() { ClaimLatestInstance(); }

void CameraController::OnDestroy() {
    if (engine::RenderTexture* picture = m_output.get()) engine::RenderTexture::ReleaseTemporary(picture);
}

void CameraController::OnEnable() {
    m_monsterChanged = GameManager::onMonsterChanged().Subscribe([this] { ResetCameraTarget(); });
    m_collapse = CityEvents::Current().onCollapse.Subscribe(
        [this](const glm::vec3& where, float size, bool buildingDown) { OnCollapse(where, size, buildingDown); });
}

void CameraController::OnDisable() {
    m_monsterChanged.Reset();
    m_collapse.Reset();
    EndHitStop();
    m_occlusion.Clear();
}

void CameraController::OnCollapse(const glm::vec3& where, float size, bool buildingDown) {
    const engine::GameObject* t = m_target.get();
    if (!t) return;
    const float distance = glm::length(where - t->transform().position());
    const float nearness = 1.0f - Clamp01((distance - kCollapseNear) / (kCollapseFar - kCollapseNear));
    if (nearness <= 0.0f) return;
    const float strength = std::clamp(size / kFullShakeSize, 0.25f, 1.5f) * nearness;
    // A smaller collapse during a stronger shake leaves it as it is.
    if (m_shakeDuration <= 0.0f || strength >= m_shakeStrength) {
        m_shakeStrength = strength;
        m_shakeDuration = kShakeDuration * (0.6f + 0.4f * std::min(strength, 1.5f));
    }
    // Only from normal speed: a window's stop or the fire breath's slow motion keep their own time.
    if (buildingDown && size >= kHitStopSize && nearness >= 0.5f && m_hitStopLeft <= 0.0f &&
        engine::Time::timeScale() == 1.0f) {
        engine::Time::SetTimeScale(kHitStopScale);
        m_hitStopLeft = kHitStopSeconds;
    }
}

float CameraController::bossIntroWeight() const {
    if (m_bossIntroTime < 0.0f || m_bossIntroTime >= kBossIntroSeconds) return 0.0f;
    const float in = 0.8f, out = 0.8f;
    auto smooth = [](float x) { return x * x * (3.0f - 2.0f * x); };
    if (m_bossIntroTime < in) return smooth(m_bossIntroTime / in);
    if (m_bossIntroTime > kBossIntroSeconds - out) return smooth((kBossIntroSeconds - m_bossIntroTime) / out);
    return 1.0f;
}

void CameraController::EndHitStop() {
    if (m_hitStopLeft <= 0.0f) return;
    m_hitStopLeft = 0.0f;
    ReleaseHitStopScale();
}

void CameraController::Start() {
    ResetCameraTarget();
    SetUpRenderOutput();
}

engine::RenderTexture* CameraController::outputPicture() const { return m_output.get(); }

void CameraController::SetUpRenderOutput() {
    GameManager* game = GameManager::Instance();
    auto* hud = game ? dynamic_cast<UIIngameController*>(game->IngameUI()) : nullptr;
    engine::RawImage* image = hud ? hud->rawImage.get() : nullptr;
    if (!image) return; // no picture to show it in: the camera draws straight to the screen
    engine::Camera* camera = gameObject()->GetComponent<engine::Camera>();
    // The picture comes from GetTemporary, so the one held before must be handed back before the
    // handle is overwritten.
    if (engine::RenderTexture* old = m_output.get()) engine::RenderTexture::ReleaseTemporary(old);
    m_output.reset();
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    engine::RenderTexture* picture = nullptr;
    switch (game->renderMode) {
    case RenderToTextureMode::RT_HalfScreenSize:
        // Integer halving turns a width of 1 into 0, so each side is held at 1 or more.
        picture = engine::RenderTexture::GetTemporary(std::max(width / 2, 1), std::max(height / 2, 1), kDepthBits);
        break;
    case RenderToTextureMode::RT_ScreenSize:
        picture = engine::RenderTexture::GetTemporary(std::max(width, 1), std::max(height, 1), kDepthBits);
        break;
    default: break;
    }
    // In the other render modes picture is null: the camera gets an empty target, so it draws to
    // the screen, and the image is hidden.
    m_output = engine::Ref<engine::RenderTexture>(picture);
    if (camera) camera->targetTexture = m_output;
    image->texture = m_output;
    image->gameObject()->SetActive(picture != nullptr);
}

void CameraController::PlaceAtStart() {
    if (const engine::GameObject* t = m_target.get()) transform().SetPosition(t->transform().position() + settings.startOffset);
}

void CameraController::ResetCameraTarget() {
    m_target = engine::Ref<engine::GameObject>(MonsterSelector::Player());
    const GameManager* game = GameManager::Instance();
    // Without a game manager or a monster record the previous framing numbers stay in use.
    if (const MonsterSettings* monster = game ? game->GetPlayerMonster() : nullptr) settings = monster->cameraSettings;
    firstTime = true;
    timePassed = 0.0f;
    m_shakeDuration = 0.0f;
    bossTarget = engine::Ref<engine::GameObject>(FindBossObject(m_bossSeam));
    PlaceAtStart();
}

float CameraController::GetBossZoom() {
    const engine::GameObject* boss = bossTarget.get();
    const engine::GameObject* t = m_target.get();
    if (!boss || !t) return 1.0f;
    // The square is computed on first use and kept, so changing bossMeanDistance after that has no
    // effect on the zoom.
    if (bossMeanDistanceSqr == 0.0f) bossMeanDistanceSqr = bossMeanDistance * bossMeanDistance;
    if (bossMeanDistanceSqr <= 0.0f) return 1.0f; // no mean distance authored: no zoom
    const glm::vec3 d = boss->transform().position() - t->transform().position();
    // Working on squared distances avoids a square root. With a mean distance of 2 (squared 4) and
    // maxBossZoom 2, a boss up to 2 away gives zoom 1, a squared distance of 6 gives 1.5, and 8 or
    // more (about 2.83 away) gives the full 2.
    const float t01 = Clamp01((glm::dot(d, d) - bossMeanDistanceSqr) / bossMeanDistanceSqr);
    bossZoom = 1.0f + (maxBossZoom - 1.0f) * t01;
    return bossZoom;
}

void CameraController::LateUpdate() {
    const engine::GameObject* targetObject = m_target.get();
    if (!targetObject) return;
    const engine::Transform& t = targetObject->transform();
    const float dt = engine::Time::deltaTime();
    if (m_hitStopLeft > 0.0f) {
        m_hitStopLeft -= engine::Time::unscaledDeltaTime();
        if (m_hitStopLeft <= 0.0f) ReleaseHitStopScale();
    }
    if (firstTime) {
        firstTime = false;
        PlaceAtStart();
    }
    m_cameraSpeed = settings.smoothSpeed;
    if (timePassed < settings.startSmoothTime) {
        timePassed += dt;
        const float blend = settings.startSmoothTime > 0.0f ? Clamp01(timePassed / settings.startSmoothTime) : 1.0f;
        m_cameraSpeed = settings.startSmoothSpeed + (settings.smoothSpeed - settings.startSmoothSpeed) * blend;
    }
    // Headings on the ground plane: the camera looks down at the monster, and blending that downward
    // look into the heading would lift the camera a little more every frame until it looked straight
    // down; flat headings keep the authored distance and height.
    const glm::vec3 from = Flat(transform().forward());
    const glm::vec3 to = Flat(t.forward());
    glm::vec3 dir = from + (to - from) * Clamp01(m_cameraSpeed * dt);
    // Halfway between opposite headings there is no direction: take the monster's.
    dir = glm::dot(dir, dir) > 1e-12f ? glm::normalize(dir) : to;

    const float zoom = GetBossZoom();
    glm::vec3 position = t.position() - dir * (settings.distance * zoom) + kUp * (settings.elevation * zoom);
    glm::vec3 look = t.position() + kUp * settings.pitch;
    if (const engine::GameObject* boss = bossTarget.get()) {
        if (m_bossIntroTime < 0.0f) m_bossIntroTime = 0.0f; // the boss is here: its entrance
        else if (m_bossIntroTime < kBossIntroSeconds) m_bossIntroTime += engine::Time::unscaledDeltaTime();
        if (const float w = bossIntroWeight(); w > 0.0f) {
            // The boss framed from the monster's side, a little farther and higher than the monster is.
            const glm::vec3 bossAt = boss->transform().position();
            const glm::vec3 towardMonster = Flat(t.position() - bossAt);
            const glm::vec3 eye = bossAt + towardMonster * (settings.distance * 1.6f) + kUp * (settings.elevation * 1.4f);
            look += (bossAt + kUp * (settings.pitch * 1.5f) - look) * w;
            position += (eye - position) * w;
        }
    }
    transform().SetPosition(position);
    transform().LookAt(look);

    // The effects offset the fresh follow position, so they never accumulate.
    if (m_shakeDuration > 0.0f) {
        position += m_shakeRandom.insideUnitSphere() * (shakeAmount * m_shakeStrength);
        // Real time: a hit-stop holds the game, not the shake.
        m_shakeDuration -= engine::Time::unscaledDeltaTime();
    }
    if (m_duckAmount != 0.0f) {
        position -= kUp * m_duckAmount;
        m_duckAmount = std::max(m_duckAmount - dt, 0.0f);
    }
    transform().SetPosition(position);
    // From the eye to what it looks at (the monster's middle, or the boss in its entrance): what stands
    // there fades.
    m_occlusion.Update(position, look);
}
