/*
 * Turns animator state changes into calls on the monster's own components: one hook raises and
 * lowers the attack flag, the other routes the end of a cast to the matching stop method, and both
 * do nothing when the object lacks the component.
 */
#include "monster/animation_states.h"

#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"

void PlayerAttackAnimationState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (auto* character = animator.gameObject()->GetComponent<PlayerCharacterControl>()) character->isPerformingAttackAnim = true;
}

void PlayerAttackAnimationState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (auto* character = animator.gameObject()->GetComponent<PlayerCharacterControl>()) character->isPerformingAttackAnim = false;
}

void PlayerCombat::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int) {
    auto* body = animator.gameObject()->GetComponent<PlayerColliderScript>();
    if (!body) return;
    // FireBreathStop needs no index; the special-ability state is shared, so the integer that
    // GoSpecialAbility set tells which ability ended.
    if (info.IsName("FireBreath")) body->FireBreathStop();
    else if (info.IsName(PlayerColliderScript::specialAbilityAnimatorStateName))
        body->OnSpecialAbilityStop(animator.GetInteger("SpecialAbilityIndex")); // the newest cast's index
}
