/*
 * Binds text names to the monster's component classes, to some of their public fields and to some
 * of their methods, so that code holding only a name can reach them. Each chain of Field and
 * Operation calls belongs to the RegisterComponent call that opens it. The two animation-state
 * hooks follow, and the control-scheme widgets come last through a function of their own. The
 * compiler checks the member pointers but not the strings, so a renamed member needs its string
 * kept or changed on purpose.
 */
#include "monster/monster_types.h"

#include "hud/controls_ui.h"
#include "monster/animation_states.h"
#include "monster/camera_controller.h"
#include "monster/monster_selector.h"
#include "monster/player_character_control.h"
#include "monster/player_collider_script.h"
#include "monster/player_rage_emission.h"
#include "monster/player_user_control.h"
#include "platform/scene/reflect.h"

void RegisterMonsterTypes() {
    using engine::RegisterComponent;

    // The freeze flags and preIgnitionTime are public too but get no name here: they are run-time
    // state, changed through the operations below.
    RegisterComponent<PlayerCharacterControl>("PlayerCharacterControl")
        .Field("walkScale", &PlayerCharacterControl::walkScale)
        .Operation("FreezeMovement", &PlayerCharacterControl::FreezeMovement)
        .Operation("UnfreezeMovement", &PlayerCharacterControl::UnfreezeMovement)
        .Operation("OnAttackAnimStart", &PlayerCharacterControl::OnAttackAnimStart)
        .Operation("OnAttackAnimStop", &PlayerCharacterControl::OnAttackAnimStop)
        .Operation("ApplyPreIgnition", &PlayerCharacterControl::ApplyPreIgnition);

    // ActionEnd, FireBreathStop and OnSpecialAbilityStop lead to FireActionEnd, so a call by name
    // can hand control back to whoever waits for a boss action.
    RegisterComponent<PlayerColliderScript>("PlayerColliderScript")
        .Field("spawnPoint", &PlayerColliderScript::spawnPoint)
        .Field("specialAbility", &PlayerColliderScript::specialAbility)
        .Field("targetDummy", &PlayerColliderScript::targetDummy)
        .Field("settings", &PlayerColliderScript::settings)
        .Operation("OnAttackFinish", &PlayerColliderScript::OnAttackFinish)
        .Operation("PlayFootstepSound", &PlayerColliderScript::PlayFootstepSound)
        .Operation("OnAnimationEvent", &PlayerColliderScript::OnAnimationEvent)
        .Operation("ActionEnd", &PlayerColliderScript::ActionEnd)
        .Operation("FireBreathStop", &PlayerColliderScript::FireBreathStop)
        .Operation("OnSpecialAbilityStop", &PlayerColliderScript::OnSpecialAbilityStop);

    RegisterComponent<PlayerUserControl>("PlayerUserControl")
        .Field("nearBossDistance", &PlayerUserControl::nearBossDistance)
        .Field("nearBossTurnSpeed", &PlayerUserControl::nearBossTurnSpeed)
        .Field("alwaysRun", &PlayerUserControl::alwaysRun)
        .Operation("OnLeftButtonDown", &PlayerUserControl::OnLeftButtonDown)
        .Operation("OnLeftButtonUp", &PlayerUserControl::OnLeftButtonUp)
        .Operation("OnRightButtonDown", &PlayerUserControl::OnRightButtonDown)
        .Operation("OnRightButtonUp", &PlayerUserControl::OnRightButtonUp)
        .Operation("OnRageButtonClick", &PlayerUserControl::OnRageButtonClick)
        .Operation("OnFireBreathButtonClick", &PlayerUserControl::OnFireBreathButtonClick);

    // Has nothing to name: its state is private, and callers reach it through its static methods
    // and interfaces.
    RegisterComponent<MonsterSelector>("MonsterSelector");

    // sector is a cosine, not an angle: 0 gives a half-angle of 90 degrees, 0.5 gives 60, and 1
    // closes the cone entirely.
    RegisterComponent<MonsterProximitySensor>("MonsterProximitySensor")
        .Field("radius", &MonsterProximitySensor::radius)
        .Field("offset", &MonsterProximitySensor::offset)
        .Field("sector", &MonsterProximitySensor::sector)
        .Field("showInEditor", &MonsterProximitySensor::showInEditor);

    RegisterComponent<CameraController>("CameraController")
        .Field("maxBossZoom", &CameraController::maxBossZoom)
        .Field("bossMeanDistance", &CameraController::bossMeanDistance)
        .Field("shakeAmount", &CameraController::shakeAmount)
        .Operation("ResetCameraTarget", &CameraController::ResetCameraTarget);

    RegisterComponent<PlayerRageEmission>("PlayerRageEmission");

    engine::RegisterStateHook<PlayerAttackAnimationState>("PlayerAttackAnimationState");
    engine::RegisterStateHook<PlayerCombat>("PlayerCombat");

    RegisterControlsUiTypes();
}
