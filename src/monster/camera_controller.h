#pragma once
// CameraController: keeps the level's game camera behind the player's monster. It follows from a
// fixed distance and height along a smoothed version of the monster's heading, looks at a point a
// little above it, pulls back when the boss wanders off, and plays a shake and a duck that other parts
// trigger. Its framing numbers come from the player's monster record. It also sets up the optional
// off-screen picture the game manager's render mode asks for.
#include "core/class_instance.h"
#include "core/settings_records.h"
#include "monster/camera_occlusion.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "platform/time/random.h"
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
    // A collapse shakes the camera by the size of what fell (its largest side; kFullShakeSize and more
    // shakes as hard as a hit on the monster, up to half again for the tallest), fading out with the
    // distance from the monster between kCollapseNear and kCollapseFar. A whole building of
    // kHitStopSize or more coming down near the monster holds game time for kHitStopSeconds of real time.
    static constexpr float kFullShakeSize = 8.0f;
    static constexpr float kCollapseNear = 15.0f;
    static constexpr float kCollapseFar = 70.0f;
    static constexpr float kHitStopSize = 6.0f;
    static constexpr float kHitStopSeconds = 0.06f;
    static constexpr float kHitStopScale = 0.05f;
    // On a boss level the camera first swings over to the boss (the look turns to it, the eye rises),
    // holds it, and swings back to the monster: kBossIntroSeconds of real time in all, once a level.
    static constexpr float kBossIntroSeconds = 3.0f;

    float maxBossZoom = 2.0f;
    float bossMeanDistance = 2.0f;
    float shakeAmount = 0.7f;

    // InstanceOrNull(): the current world's camera (the last one made), or none.
    // Restarts an effect on the live camera (a new shake does not add to a running one); nothing
    // without a camera.
    static void TriggerEffect(CameraEffect eff);

    void ResetCameraTarget();
    float GetBossZoom();

    // A building stage came down at `where`, `size` across; `buildingDown` when it was the last stage.
    void OnCollapse(const glm::vec3& where, float size, bool buildingDown);

    float shakeDuration() const { return m_shakeDuration; }
    float shakeStrength() const { return m_shakeStrength; }
    bool inHitStop() const { return m_hitStopLeft > 0.0f; }
    const OcclusionFader& occlusion() const { return m_occlusion; }
    // How far the look has swung to the boss (0: on the monster, 1: on the boss).
    float bossIntroWeight() const;
    // The height above the monster's feet that the camera looks at.
    float pitch() const { return settings.pitch; }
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
    void EndHitStop();

    CameraSettings settings;
    engine::Ref<engine::GameObject> m_target;
    float timePassed = 0.0f;
    float m_cameraSpeed = 0.0f;
    bool firstTime = true;
    engine::Ref<engine::GameObject> bossTarget;
    float bossZoom = 1.0f;
    float bossMeanDistanceSqr = 0.0f;
    float m_shakeDuration = 0.0f;
    float m_shakeStrength = 1.0f;   // of the running shake; a hit on the monster shakes at 1
    float m_hitStopLeft = 0.0f;     // real seconds
    float m_bossIntroTime = -1.0f;  // real seconds into the boss's entrance; < 0: not begun
    // The shake's own numbers: what the camera does never changes what the game draws.
    engine::RandomSource m_shakeRandom{0x5eed};
    float m_duckAmount = 0.0f;
    engine::Seam<IBossProvider> m_bossSeam{"boss manager"};
    engine::Connection m_monsterChanged;
    engine::Connection m_collapse;
    OcclusionFader m_occlusion;
    engine::Ref<engine::RenderTexture> m_output;
};
