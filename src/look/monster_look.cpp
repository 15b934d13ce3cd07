/*
 * Animates a monster by code: joint angles are computed from the animator's state and the body's
 * health, then written over the joints' rest rotations. Each LateUpdate runs ReadInput to fill
 * m_input, ComputeMonsterPose to get a target pose, an easing step into m_pose, and then Apply and
 * Glow, which put m_pose on the joints and the emission colours. Bind has to come first, as it
 * finds the joints by name and stores the rest pose that Apply builds on.
 */
#include "look/monster_look.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace {
constexpr float kTau = 6.2831853f;
// A flinch fades from 1 to 0 in this time; kFallSeconds is likewise the time death takes to climb
// from 0 to 1.
constexpr float kFlinchSeconds = 0.35f;
constexpr float kFallSeconds = 1.1f;
// The share of the skin's glow the hide shows (the glowing parts show all of it).
constexpr float kHideGlowShare = 0.3f;
// States the pose knows; the first one the animator reports playing is shown.
constexpr const char* kStates[] = {"Idle", "Walk", "Run", "Attack1", "Attack2", "Attack3", "Attack4", "Attack5",
                                   "RageStart", "FireBreath", "SpecialAbility"};

// Smoothstep from 0 at a to 1 at b, with t as the last argument, while Bump takes it first. A
// quarter of the way gives 0.156. An empty or reversed range becomes a hard step at b, which
// avoids dividing by zero.
float Smooth(float a, float b, float t) {
    if (b <= a) return t >= b ? 1.0f : 0.0f;
    const float x = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
// 0 before a, up to 1 at peak, back to 0 at b.
float Bump(float t, float a, float peak, float b) { return Smooth(a, peak, t) * (1.0f - Smooth(peak, b, t)); }

// Searches the whole tree below `under`, also beneath parts that already matched, but does not
// test `under` itself. A name only has to start with "Glow".
void CollectGlows(engine::GameObject* under, std::vector<engine::Ref<engine::Renderer>>& out) {
    for (engine::GameObject* child : under->transform().children()) {
        if (child->name().rfind("Glow", 0) == 0)
            if (auto* r = child->GetComponent<engine::Renderer>()) out.emplace_back(r);
        CollectGlows(child, out);
    }
}

glm::quat Euler(const glm::vec3& degrees) {
    // Roll, then pitch, then yaw (the transform's order).
    const glm::vec3 r = glm::radians(degrees);
    // A quaternion product applies its right-hand factor first, which is why the roll about z
    // stands last.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// One-shot clips: the swing, bite, stomp and whip, each peaking near 0.6 where the clip deals its hit.
MonsterPose AttackPose(int kind, float t, bool hasTail) {
    // `t` is the clip's share from 0 to 1. The wind-up is full at 0.35 and gone at 0.5, while the
    // strike starts at 0.38, so the two overlap briefly and the limb moves through without a stop.
    MonsterPose p;
    const float wind = Bump(t, 0.0f, 0.35f, 0.5f), strike = Bump(t, 0.38f, 0.58f, 0.95f);
    switch (kind) {
    case 1: // right-hand swipe
    case 2: { // left-hand swipe (mirrored)
        const float side = kind == 1 ? 1.0f : -1.0f;
        // For the right hand the arm stands at -120 degrees when the wind-up peaks and at +40 when
        // the strike does, a swing of 160 degrees.
        glm::vec3 arm{-120.0f * wind + 40.0f * strike, 0.0f, side * (30.0f * wind - 25.0f * strike)};
        (kind == 1 ? p.armR : p.armL) = arm;
        p.torso = {10.0f * strike, side * (-25.0f * wind + 35.0f * strike), 0.0f};
        p.head = {0.0f, side * 15.0f * strike, 0.0f};
        break;
    }
    case 3: // bite
        p.torso = {-15.0f * wind + 35.0f * strike, 0.0f, 0.0f};
        p.head = {-20.0f * wind + 15.0f * strike, 0.0f, 0.0f};
        // The jaw is widest at 0.45 and shut at 0.6, so it closes around the strike's peak at
        // 0.58.
        p.jaw = {40.0f * Bump(t, 0.1f, 0.45f, 0.6f), 0.0f, 0.0f};
        p.armL = p.armR = {-35.0f * strike, 0.0f, 0.0f};
        break;
    case 4: // stomp
        // The leg is highest at 0.42 and back down at 0.6, the moment the body's dip in rootOffset
        // is deepest.
        p.legR = {-65.0f * Bump(t, 0.05f, 0.42f, 0.6f), 0.0f, 0.0f};
        p.torso = {-10.0f * wind + 12.0f * strike, 0.0f, 8.0f * wind};
        p.armL = {0.0f, 0.0f, -35.0f * wind};
        p.armR = {0.0f, 0.0f, 35.0f * wind};
        p.rootOffset = {0.0f, 0.12f * wind - 0.08f * Bump(t, 0.55f, 0.6f, 0.8f), 0.0f};
        break;
    default: // 5: tail whip (a spin), or an overhead smash
        if (hasTail) {
            // The turn ends on a full 360 degrees, the same facing as 0, so the return to another
            // state after the clip shows no jump.
            p.root = {0.0f, 360.0f * Smooth(0.15f, 0.75f, t), 0.0f};
            p.tail = {0.0f, -40.0f * Bump(t, 0.2f, 0.55f, 0.9f), 0.0f};
            p.torso = {15.0f * strike, 0.0f, 0.0f};
        } else {
            p.armL = p.armR = {-170.0f * wind + 30.0f * strike, 0.0f, 0.0f};
            p.torso = {-15.0f * wind + 35.0f * strike, 0.0f, 0.0f};
            p.rootOffset = {0.0f, -0.08f * strike, 0.0f};
        }
        break;
    }
    return p;
}
} // namespace

// Adds field by field. A new joint in MonsterPose has to be entered here and in operator*, or it
// drops out of the layering, the easing and the death fade.
MonsterPose& MonsterPose::operator+=(const MonsterPose& o) {
    hips += o.hips;
    torso += o.torso;
    head += o.head;
    jaw += o.jaw;
    armL += o.armL;
    armR += o.armR;
    legL += o.legL;
    legR += o.legR;
    tail += o.tail;
    wingL += o.wingL;
    wingR += o.wingR;
    root += o.root;
    rootOffset += o.rootOffset;
    glowFlare += o.glowFlare;
    return *this;
}

MonsterPose MonsterPose::operator*(float w) const {
    MonsterPose p = *this;
    p.hips *= w;
    p.torso *= w;
    p.head *= w;
    p.jaw *= w;
    p.armL *= w;
    p.armR *= w;
    p.legL *= w;
    p.legR *= w;
    p.tail *= w;
    p.wingL *= w;
    p.wingR *= w;
    p.root *= w;
    p.rootOffset *= w;
    p.glowFlare *= w;
    return p;
}

// Builds the pose in layers: walk and breathing first, then the state's action and the flinch
// added on top, and death last, which fades out all of it. The result depends on the arguments
// alone; angles are in degrees, walkPhase in radians.
MonsterPose ComputeMonsterPose(const MonsterLookInput& in, float strideDegrees, float bobHeight) {
    MonsterPose p;
    const float s = std::sin(in.walkPhase), c = std::cos(in.walkPhase);
    const float g = std::clamp(in.gait, 0.0f, 1.0f);
    // Walk: legs swing in opposition, arms against them, the hips bob twice a cycle.
    p.legL = {-strideDegrees * s * g, 0.0f, 0.0f};
    p.legR = {strideDegrees * s * g, 0.0f, 0.0f};
    // An arm goes against the leg of its own side at 0.6 of the swing: with a stride of 30
    // degrees, a leg at -30 has its arm at +18.
    p.armL = {0.6f * strideDegrees * s * g, 0.0f, 0.0f};
    p.armR = {-0.6f * strideDegrees * s * g, 0.0f, 0.0f};
    p.hips = {0.0f, 6.0f * s * g, 4.0f * c * g};
    // The cosine is largest when the sine that swings the legs is zero, so the body stands highest
    // as the legs pass each other. Taking its absolute value gives two rises per cycle.
    p.rootOffset = {0.0f, bobHeight * std::abs(c) * g, 0.0f};
    // The second term does not depend on the gait, so the tail keeps swaying while the monster
    // stands.
    p.tail = {0.0f, 12.0f * c * g + 5.0f * std::sin(in.time * 1.3f), 0.0f};
    // Breathing at rest, a lean into turns.
    p.torso = {2.0f * std::sin(in.time * 2.0f) + 6.0f * g, 0.0f, -10.0f * in.turn};
    p.head = {-1.5f * std::sin(in.time * 2.0f), 15.0f * in.turn, 0.0f};
    const float flap = 10.0f + 8.0f * g;
    p.wingL = {0.0f, 0.0f, flap * std::sin(in.time * 3.0f)};
    p.wingR = {0.0f, 0.0f, -flap * std::sin(in.time * 3.0f)};

    const float t = in.stateTime;
    const std::string& st = in.state;
    MonsterPose act;
    // Exactly one character may follow "Attack"; its digit becomes the attack kind.
    if (st.rfind("Attack", 0) == 0 && st.size() == 7) {
        act = AttackPose(st[6] - '0', std::clamp(t, 0.0f, 1.0f), in.hasTail);
    } else if (st == "RageStart") {
        const float roar = Bump(t, 0.0f, 0.3f, 1.0f);
        // The tremble is scaled by the roar, so it starts and ends at zero with it.
        const float shake = 3.0f * std::sin(in.time * 40.0f) * roar;
        act.head = {-35.0f * roar + shake, shake, 0.0f};
        act.jaw = {38.0f * roar, 0.0f, 0.0f};
        act.torso = {-15.0f * roar, 0.0f, shake};
        act.armL = {-70.0f * roar, 0.0f, -45.0f * roar};
        act.armR = {-70.0f * roar, 0.0f, 45.0f * roar};
        act.wingL = {0.0f, 0.0f, 35.0f * roar};
        act.wingR = {0.0f, 0.0f, -35.0f * roar};
        act.glowFlare = roar;
    } else if (st == "SpecialAbility" && in.abilityIndex != 1) {
        // Ability 1 is kept out of this branch because the fire-breath block below poses it. The
        // gesture is full at a fifth of the clip and has faded out at its end.
        const float on = Bump(t, 0.0f, 0.2f, 1.0f);
        switch (in.abilityIndex) {
        case 2: // meteors: arms raised to the sky
            act.armL = {-165.0f * on, 0.0f, -15.0f * on};
            act.armR = {-165.0f * on, 0.0f, 15.0f * on};
            act.head = {-30.0f * on, 0.0f, 0.0f};
            act.torso = {-12.0f * on, 0.0f, 0.0f};
            break;
        case 3: // laser bot: one arm pointing ahead
            act.armR = {-90.0f * on, 0.0f, 0.0f};
            act.armL = {15.0f * on, 0.0f, -20.0f * on};
            act.torso = {0.0f, -20.0f * on, 0.0f};
            break;
        case 4: // triple shot: chest thrust out, arms back
            act.torso = {-20.0f * on, 0.0f, 0.0f};
            act.armL = {35.0f * on, 0.0f, -40.0f * on};
            act.armR = {35.0f * on, 0.0f, 40.0f * on};
            act.jaw = {25.0f * on, 0.0f, 0.0f};
            break;
        default: // rage: a roar
            act.head = {-30.0f * on, 0.0f, 0.0f};
            act.jaw = {35.0f * on, 0.0f, 0.0f};
            break;
        }
        act.wingL = {0.0f, 0.0f, 40.0f * on * std::sin(in.time * 8.0f)};
        act.wingR = {0.0f, 0.0f, -40.0f * on * std::sin(in.time * 8.0f)};
        act.glowFlare = on;
    }
    // Tested apart from the chain above, since `breathing` can be set during another state. The
    // angles are therefore added to whatever action is already there, while the flare is simply
    // set to full.
    if (in.breathing || st == "FireBreath" || (st == "SpecialAbility" && in.abilityIndex == 1)) {
        // Fire breath: head low and forward, jaw wide, arms drawn back.
        act.head += glm::vec3(12.0f, 8.0f * std::sin(in.time * 1.7f), 0.0f);
        act.jaw += glm::vec3(32.0f, 0.0f, 0.0f);
        act.torso += glm::vec3(15.0f, 0.0f, 0.0f);
        act.armL += glm::vec3(25.0f, 0.0f, -20.0f);
        act.armR += glm::vec3(25.0f, 0.0f, 20.0f);
        act.wingL += glm::vec3(0.0f, 0.0f, 30.0f * std::sin(in.time * 6.0f));
        act.wingR += glm::vec3(0.0f, 0.0f, -30.0f * std::sin(in.time * 6.0f));
        act.glowFlare = 1.0f;
    }
    p += act;

    if (in.flinch > 0.0f) {
        MonsterPose hit;
        hit.torso = {-18.0f, 0.0f, 6.0f};
        hit.head = {-15.0f, 0.0f, 0.0f};
        hit.armL = {-30.0f, 0.0f, -25.0f};
        hit.armR = {-30.0f, 0.0f, 25.0f};
        hit.rootOffset = {0.0f, 0.0f, -0.1f};
        // The flinch runs from 1 down to 0 and scales the whole recoil: at 0.5 the torso leans
        // back 9 of its 18 degrees.
        p += hit * in.flinch;
    }
    if (in.death > 0.0f) {
        // Falls over on its side and goes limp.
        const float d = std::clamp(in.death, 0.0f, 1.0f);
        // Squared so the fall starts slowly and speeds up: halfway through, the body has tipped
        // 21.25 of 85 degrees while the living pose has faded to half.
        const float fall = d * d;
        MonsterPose limp = p * (1.0f - d);
        limp.root = p.root * (1.0f - d) + glm::vec3(0.0f, 0.0f, 85.0f * fall);
        limp.rootOffset = p.rootOffset * (1.0f - d) + glm::vec3(0.0f, -0.15f * fall, 0.0f);
        // Head, jaw and arms are set outright, not faded from the living pose; the easing in
        // LateUpdate smooths the change.
        limp.head = {20.0f * d, 0.0f, 0.0f};
        limp.jaw = {20.0f * d, 0.0f, 0.0f};
        limp.armL = limp.armR = {-20.0f * d, 0.0f, 0.0f};
        limp.glowFlare = 0.0f;
        p = limp;
    }
    return p;
}

void MonsterLook::Start() { Bind(); }

// Takes the joints' present rotations as their rest pose, so it has to run while the model is
// still unposed. After an Apply it would store a posed rotation as rest and add every later angle
// to it.
void MonsterLook::Bind() {
    m_bound = true;
    engine::GameObject* self = gameObject();
    // The animator and the body are looked up on the parent object. Without them ReadInput falls
    // back to "Idle" and full health.
    if (engine::Transform* parent = transform().parent()) {
        m_animator = engine::Ref<engine::Animator>(parent->gameObject()->GetComponent<engine::Animator>());
        m_body = engine::Ref<PlayerColliderScript>(parent->gameObject()->GetComponent<PlayerColliderScript>());
    }
    // A joint the model lacks stays an empty reference, which Apply passes over, so wings or a jaw
    // are optional.
    auto bind = [&](Joint& j, engine::GameObject* o) {
        j.object = engine::Ref<engine::GameObject>(o);
        if (o) {
            j.rest = o->transform().localRotation();
            j.restPosition = o->transform().localPosition();
        }
    };
    bind(m_root, self);
    bind(m_hips, FindLookJoint(self, "Hips"));
    bind(m_torso, FindLookJoint(self, "Torso"));
    bind(m_head, FindLookJoint(self, "Head"));
    bind(m_jaw, FindLookJoint(self, "Jaw"));
    bind(m_armL, FindLookJoint(self, "ArmL"));
    bind(m_armR, FindLookJoint(self, "ArmR"));
    bind(m_legL, FindLookJoint(self, "LegL"));
    bind(m_legR, FindLookJoint(self, "LegR"));
    bind(m_wingL, FindLookJoint(self, "WingL"));
    bind(m_wingR, FindLookJoint(self, "WingR"));
    m_tail.clear();
    // Segments are numbered from Tail0 and the search stops at the first gap: with Tail0, Tail1
    // and Tail3, only two are bound.
    for (int i = 0;; ++i) {
        engine::GameObject* segment = FindLookJoint(self, "Tail" + std::to_string(i));
        if (!segment) break;
        bind(m_tail.emplace_back(), segment);
    }
    m_input.hasTail = !m_tail.empty();
    m_skin = engine::Ref<engine::Renderer>(self->GetComponentInChildren<engine::SkinnedMeshRenderer>(true));
    m_glows.clear();
    CollectGlows(self, m_glows);
    m_hides.clear();
    if (!hideMaterial.empty())
        for (engine::Renderer* r : self->GetComponentsInChildren<engine::Renderer>(true))
            if (const engine::Material* m = r->sharedMaterial(); m && m->name() == hideMaterial) m_hides.emplace_back(r);
    // Negative parts match no ordinary emission colour, so the first Glow after a bind writes the
    // hide's tint.
    m_hideShown = engine::Color(-1.0f);
}

// Translates the animator and the body into m_input. State and stateTime are reset on every call,
// while gait, walkPhase, flinch and death carry over from frame to frame and are moved by dt.
void MonsterLook::ReadInput(float dt) {
    m_input.time += dt;
    m_input.state = "Idle";
    m_input.stateTime = 0.0f;
    if (engine::Animator* animator = m_animator.get(); animator && animator->isActiveAndEnabled()) {
        engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        // During a transition the state being entered counts, so its pose starts at once and the
        // easing in LateUpdate does the blending.
        if (animator->IsInTransition(0)) info = animator->GetNextAnimatorStateInfo(0);
        for (const char* name : kStates)
            if (info.IsName(name)) {
                m_input.state = name;
                break;
            }
        // A looping clip keeps only the fraction, 3.25 becoming 0.25. A one-shot clip may run past
        // 1, where the pose's bumps are back at zero.
        m_input.stateTime = info.loop ? info.normalizedTime - std::floor(info.normalizedTime) : info.normalizedTime;
        m_input.forward = animator->GetFloat("Forward");
        m_input.turn = std::clamp(animator->GetFloat("Turn"), -1.0f, 1.0f);
        m_input.abilityIndex = animator->GetInteger("SpecialAbilityIndex");
    }
    const bool running = m_input.state == "Run";
    const bool walking = running || m_input.state == "Walk";
    // A slow walk still shows at least 0.35 of the full swing: forward 0.2 gives 0.24 and is
    // raised to 0.35, while 0.5 gives 0.6.
    const float wantGait = running ? 1.0f : walking ? std::clamp(m_input.forward * 1.2f, 0.35f, 1.0f) : 0.0f;
    // Closes 12.8 percent of the gap in a frame of 0.016 s. The clamp makes a very long frame land
    // on the target instead of overshooting it.
    m_input.gait += (wantGait - m_input.gait) * std::clamp(dt * 8.0f, 0.0f, 1.0f);
    const float pace = running ? runPace : std::max(m_input.forward, 0.35f);
    // The phase rests while the monster stands, so the legs go on from where they stopped. The
    // wrap at a full turn is invisible to sine and cosine and keeps the number small. One unit of
    // stepsPerSecond is a whole cycle of both legs.
    if (m_input.gait > 0.01f) m_input.walkPhase = std::fmod(m_input.walkPhase + dt * kTau * stepsPerSecond * pace, kTau);

    const PlayerColliderScript* body = m_body.get();
    m_input.breathing = body && body->FirebreathTime() > 0.0f;
    const float hp = body ? body->hpAmount : 1.0f;
    // Zero health counts as death only once the body is initialised, so a monster still being set
    // up does not fall over.
    const bool dead = body && body->isInited() && hp <= 0.0f;
    // A drop in health restarts the flinch at 1 instead of adding to it. A negative m_lastHp means
    // there is no earlier value to compare with.
    if (m_lastHp >= 0.0f && hp < m_lastHp && !dead) m_input.flinch = 1.0f;
    m_lastHp = hp;
    m_input.flinch = std::max(0.0f, m_input.flinch - dt / kFlinchSeconds);
    // Death builds up over kFallSeconds and, if the health returns, runs back at 2 per second, so
    // a fallen monster is up in half a second.
    m_input.death = dead ? std::min(1.0f, m_input.death + dt / kFallSeconds) : std::max(0.0f, m_input.death - dt * 2.0f);
}

// Every angle is set from the stored rest rotation, not added to the current one, so nothing piles
// up over the frames. Down the tail the share grows by 0.15 per segment: a bend of 12 degrees
// gives 3, 4.8 and 6.6 on the first three.
void MonsterLook::Apply() {
    auto set = [](Joint& j, const glm::vec3& degrees) {
        if (engine::GameObject* o = j.object.get()) o->transform().SetLocalRotation(j.rest * Euler(degrees));
    };
    if (engine::GameObject* root = m_root.object.get()) {
        // The root alone is also moved, which carries the bob, the stomp's dip and the sinking at
        // death.
        root->transform().SetLocalRotation(m_root.rest * Euler(m_pose.root));
        root->transform().SetLocalPosition(m_root.restPosition + m_pose.rootOffset);
    }
    set(m_hips, m_pose.hips);
    set(m_torso, m_pose.torso);
    set(m_head, m_pose.head);
    set(m_jaw, m_pose.jaw);
    set(m_armL, m_pose.armL);
    set(m_armR, m_pose.armR);
    set(m_legL, m_pose.legL);
    set(m_legR, m_pose.legR);
    set(m_wingL, m_pose.wingL);
    set(m_wingR, m_pose.wingR);
    // The tail bends a little more at every segment (the bends add up along the chain).
    for (size_t i = 0; i < m_tail.size(); ++i) set(m_tail[i], m_pose.tail * (0.25f + 0.15f * static_cast<float>(i)));
}

void MonsterLook::Glow() {
    engine::Color skin(0.0f, 0.0f, 0.0f, 0.0f);
    // Reads the material's own colour. The tints below go into property blocks on the renderers,
    // so they do not feed back into this value on the next frame.
    if (const engine::Renderer* r = m_skin.get())
        if (const engine::Material* m = r->sharedMaterial()) skin = m->GetColor("_EmissionColor");
    const float flare = std::clamp(m_pose.glowFlare, 0.0f, 1.0f);
    const float pulse = 0.85f + 0.15f * std::sin(m_input.time * 6.0f);
    // The flare replaces the resting glow instead of adding to it. At full flare only flareColor
    // is left, beating between 1.12 and 1.6 times its strength.
    engine::Color shine = glowColor * (1.0f - flare) + flareColor * (flare * 1.6f * pulse);
    shine = shine + skin * 1.5f;
    shine.a = 1.0f;
    engine::MaterialPropertyBlock block;
    block.SetColor("_EmissionColor", shine);
    for (const engine::Ref<engine::Renderer>& ref : m_glows)
        if (engine::Renderer* r = ref.get()) r->SetPropertyBlock(block);
    // The rest of the hide, the skin itself included, takes a share of the skin's glow: a tint over its
    // own colour and shading, not a coat of flat paint (only when that changes: most frames it does not).
    if (skin != m_hideShown) {
        m_hideShown = skin;
        engine::MaterialPropertyBlock hide;
        // A rage glow runs far past full colour (it follows the seconds of rage left): the tint is capped.
        const float brightest = std::max({skin.r, skin.g, skin.b, 1.0f});
        // The divisor is at least 1, so a dim skin of 0.5 gives a tint of 0.15, while a glow of
        // (4, 1, 0) is brought down to (0.3, 0.075, 0) and keeps its hue.
        engine::Color tint = skin * (kHideGlowShare / brightest);
        // The scaling above took the alpha with it, so the skin's own value is put back.
        tint.a = skin.a;
        hide.SetColor("_EmissionColor", tint);
        for (const engine::Ref<engine::Renderer>& ref : m_hides)
            if (engine::Renderer* r = ref.get()) r->SetPropertyBlock(hide);
        // The skin is written by itself because m_hides holds only renderers whose material bears
        // the hideMaterial name, and none when that name is empty.
        if (engine::Renderer* r = m_skin.get()) r->SetPropertyBlock(hide);
    }
}

void MonsterLook::LateUpdate() {
    if (!m_bound) Bind();
    const float dt = engine::Time::deltaTime();
    ReadInput(dt);
    const MonsterPose target = ComputeMonsterPose(m_input, strideDegrees, bobHeight);
    // Eased towards the target, so state changes blend instead of snapping (the whip's spin is exact).
    const float k = std::clamp(dt * 16.0f, 0.0f, 1.0f);
    // In a frame of 0.016 s the pose covers 25.6 percent of the way to the target. With a dt of 0
    // it stays as it is.
    MonsterPose eased = m_pose * (1.0f - k);
    eased += target * k;
    // Eased, the drop from 360 to 0 degrees after a tail whip would turn the monster backwards
    // through a whole circle.
    eased.root.y = target.root.y;
    m_pose = eased;
    Apply();
    Glow();
}

// Goes depth first and returns the first exact match, testing each child before its descendants.
// `under` itself is not tested, so joint names should be unique within a model.
engine::GameObject* FindLookJoint(engine::GameObject* under, const std::string& name) {
    for (engine::GameObject* child : under->transform().children()) {
        if (child->name() == name) return child;
        if (engine::GameObject* found = FindLookJoint(child, name)) return found;
    }
    return nullptr;
}
