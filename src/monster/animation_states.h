#pragma once
// State hooks of the monster's animation controller. They find the monster's components on the
// animator's own object, so one controller serves every monster and the boss alike.
//
// PlayerAttackAnimationState (on the attack states): while one plays the monster may turn but not
// walk. The flag is a plain on/off value, so with two hooked states blending into each other the
// later call decides (the engine reports the target's entry before the source's exit).
// PlayerCombat (on the cast states): leaving "FireBreath" or "SpecialAbility" ends that ability.
#include "platform/anim/state_hook.h"

class PlayerAttackAnimationState final : public engine::StateMachineBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;
};

class PlayerCombat final : public engine::StateMachineBehaviour {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;
};
