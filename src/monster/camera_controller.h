#pragma once
// CameraController: keeps the level's game camera behind the player's monster. It follows from a
// fixed distance and height along a smoothed version of the monster's heading, looks at a point a
// little above it, pulls back when the boss wanders off, and plays a shake and a duck that other parts
// trigger. Its framing numbers come from the player's monster record. It also sets up the optional
// off-screen picture the game manager's render mode asks for.
#include "core/class_instance.h"
#include "core/settings_records.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "screens/screen_seams.h"

namespace engine {
class RenderTexture;
}

enum class CameraEffect { None = 0, Shake = 1, Duck = 2 };
STOMP_ENUM_NAMES(CameraEffect, "None", "Shake", "Duck");

class CameraController : public engine::Behaviour, public ClassInstance<CameraController> {
public:
    static constexpr const char* kInstanceName = "CameraController";
    static constexpr float kShakeDuration = 0.5f;
    static constexpr float kDuckAmount = 0.1f;

    float maxBossZoom = 2.0f;
    float bossMeanDistance = 2.0f;
    float shakeAmount = 0.7f;

    // InstanceOrNull(): the current world's camera (the last one made), or none.
    // Restarts an effect on the live camera (a new shake does not add to a running one); nothing
    // without a camera.
    static void TriggerEffect(CameraEffect eff);

    void ResetCameraTarget();
    float GetBossZoom();

    float shakeDuration() const { return m_shakeDuration; }
    float duckAmount() const { return m_duckAmount; }
    float cameraSpeed() const { return m_cameraSpeed; }
    engine::GameObject* target() const { return m_target.get(); }
    engine::RenderTexture* outputPicture() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // First frame: binds the monster and sets up the render output.
    void Start() override;
    // After every frame's updates, so it sees the monster's final position of the frame.
    void LateUpdate() override;

private:
    void SetUpRenderOutput();
    void PlaceAtStart();

    CameraSettings settings;
    engine::Ref<engine::GameObject> m_target;
    float timePassed = 0.0f;
    float m_cameraSpeed = 0.0f;
    bool firstTime = true;
    engine::Ref<engine::GameObject> bossTarget;
    float bossZoom = 1.0f;
    float bossMeanDistanceSqr = 0.0f;
    float m_shakeDuration = 0.0f;
    float m_duckAmount = 0.0f;
    engine::Seam<IBossProvider> m_bossSeam{"boss manager"};
    engine::Connection m_monsterChanged;
    engine::Ref<engine::RenderTexture> m_output;
};
