#pragma once
// MonsterLook: the procedural animation of a monster's model. It sits on the model's root (a child
// of the monster's root, which carries the Animator and the body) and every frame, after the
// animator's step, poses the model's joints from what the animator plays and the body's state:
//   - a walk cycle whose pace follows "Forward" (faster in the "Run" state), a lean from "Turn";
//   - "Attack1".."Attack5": right swipe, left swipe, bite, stomp, tail whip (a two-fisted smash for a
//     model without a tail), each peaking where its clip deals the hit;
//   - "RageStart" a roar, "FireBreath" the breath pose, "SpecialAbility" a cast chosen by
//     "SpecialAbilityIndex" (meteors: arms to the sky, laser bot: pointing, triple shot: chest thrust);
//   - a flinch when the body loses health and a fall when it dies (up again on a revive).
// Joints are found by name below the model root: "Hips", "Torso", "Head", "Jaw", "ArmL", "ArmR",
// "LegL", "LegR", "WingL", "WingR" and the tail chain "Tail0", "Tail1", ...; any may be missing.
// Renderers on objects named "Glow..." are the glowing parts: they shine with the authored glow plus
// whatever emission the skin (the first skinned mesh below the root) is given by the rage and ability
// glows, and flare while the monster breathes fire or casts; the parts drawn with `hideMaterial`
// take the skin's emission, so the whole hide glows with it. It only reads the animator and the body;
// it never drives game logic.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace engine {
class Animator;
class GameObject;
class Renderer;
class Transform;
} // namespace engine
class PlayerColliderScript;

// Joint angles in degrees (Euler x pitch, y yaw, z roll) and the model root's offset.
struct MonsterPose {
    glm::vec3 hips{0.0f}, torso{0.0f}, head{0.0f}, jaw{0.0f};
    glm::vec3 armL{0.0f}, armR{0.0f}, legL{0.0f}, legR{0.0f};
    glm::vec3 tail{0.0f}, wingL{0.0f}, wingR{0.0f};
    glm::vec3 root{0.0f};        // root rotation, degrees
    glm::vec3 rootOffset{0.0f};  // root position offset, units
    float glowFlare = 0.0f;      // 0..1: extra shine of the glowing parts

    MonsterPose& operator+=(const MonsterPose& o);
    MonsterPose operator*(float w) const;
};

// What the animation reads each frame (the animator and the body, reduced to numbers).
struct MonsterLookInput {
    std::string state;            // short name of the state shown ("Idle", "Walk", "Attack3", ...)
    float stateTime = 0.0f;       // normalised time in that state (0..1 for one-shot clips)
    float forward = 0.0f, turn = 0.0f;
    int abilityIndex = 0;
    bool breathing = false;       // fire breath running
    bool hasTail = false;
    float walkPhase = 0.0f;       // radians, advanced by the component
    float gait = 0.0f;            // 0 standing .. 1 full stride
    float time = 0.0f;            // seconds, for idle motion and shakes
    float flinch = 0.0f;          // 1 right after a hit, fading to 0
    float death = 0.0f;           // 0 alive .. 1 fallen
};

// The first object named `name` below `under`, depth first (joints sit at any depth of a model).
engine::GameObject* FindLookJoint(engine::GameObject* under, const std::string& name);

// The pose for the input; deterministic and free of side effects (tests call it directly).
MonsterPose ComputeMonsterPose(const MonsterLookInput& in, float strideDegrees, float bobHeight);

class MonsterLook : public engine::Behaviour {
public:
    float strideDegrees = 28.0f;  // leg swing at full pace
    float stepsPerSecond = 1.5f;  // walk cycles a second at "Forward" 1
    float runPace = 1.8f;         // walk cycles a second in the "Run" state, relative to the walk
    float bobHeight = 0.06f;
    engine::Color glowColor{1.0f, 0.5f, 0.1f, 1.0f};  // the glowing parts' own shine
    engine::Color flareColor{1.0f, 0.6f, 0.15f, 1.0f}; // their shine while breathing fire or casting
    std::string hideMaterial;     // the material of the skin-coloured parts besides the skin itself

    const MonsterPose& pose() const { return m_pose; }
    const MonsterLookInput& input() const { return m_input; }

protected:
    void Start() override;
    // After the animator's step, so the pose shows this frame's state.
    void LateUpdate() override;

private:
    struct Joint {
        engine::Ref<engine::GameObject> object;
        glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 restPosition{0.0f};
    };
    void Bind();
    void ReadInput(float dt);
    void Apply();
    void Glow();

    engine::Ref<engine::Animator> m_animator;
    engine::Ref<PlayerColliderScript> m_body;
    Joint m_root, m_hips, m_torso, m_head, m_jaw, m_armL, m_armR, m_legL, m_legR, m_wingL, m_wingR;
    std::vector<Joint> m_tail;
    engine::Ref<engine::Renderer> m_skin;
    std::vector<engine::Ref<engine::Renderer>> m_glows;
    std::vector<engine::Ref<engine::Renderer>> m_hides;
    engine::Color m_hideShown{-1.0f};
    MonsterLookInput m_input;
    MonsterPose m_pose;
    float m_lastHp = -1.0f;
    bool m_bound = false;
};
