/*
 * Tells the engine's reflection registry which ability types exist, and which of their members and
 * methods can be reached by name. Components and plain records are registered separately, each
 * with a chain of Field and Operation calls that ties a string to a C++ member. A member left out
 * of the chain still works in code but is unknown to the registry.
 */
#include "abilities/ability_types.h"

#include "abilities/ability_glow.h"
#include "abilities/chain_shot.h"
#include "abilities/fire_breath.h"
#include "abilities/laser_bot.h"
#include "abilities/meteor_shower.h"
#include "monster/player_collider_script.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/reflect.h"

void RegisterAbilityTypes() {
    using engine::RegisterComponent;
    using engine::RegisterRecord;

    // The compiler checks the member pointer but not the string. Renaming the member in C++ leaves
    // the registered name as it was, and a misspelt string still compiles.
    RegisterRecord<Ability>("Ability").Field("type", &Ability::type);

    RegisterComponent<SpecialAbilityActivator>("SpecialAbilityActivator")
        .Field("specialAbility", &SpecialAbilityActivator::specialAbility);
    // An operation makes a method callable by name, next to the fields that hold data.
    RegisterComponent<FireBreath>("FireBreath")
        .Field("slowMoFactor", &FireBreath::slowMoFactor)
        .Field("playerColliderScript", &FireBreath::playerColliderScript)
        .Operation("RefreshFirebreathForce", &FireBreath::RefreshFirebreathForce);
    RegisterComponent<FireBreath_FX>("FireBreath_FX")
        .Field("Fire_Tail", &FireBreath_FX::Fire_Tail)
        .Field("layerMask", &FireBreath_FX::layerMask);
    RegisterComponent<FBOnRageActivator>("FBOnRageActivator")
        .Field("startDelay", &FBOnRageActivator::startDelay)
        .Field("endDelay", &FBOnRageActivator::endDelay);
    RegisterComponent<FBModelSwitcher>("FBModelSwitcher")
        .Field("oldFB", &FBModelSwitcher::oldFB)
        .Field("newFB", &FBModelSwitcher::newFB);

    RegisterComponent<ParticleCollisionInstance>("ParticleCollisionInstance")
        .Field("EffectsOnCollision", &ParticleCollisionInstance::EffectsOnCollision)
        .Field("Offset", &ParticleCollisionInstance::Offset)
        .Field("DestroyTimeDelay", &ParticleCollisionInstance::DestroyTimeDelay)
        .Field("UseWorldSpacePosition", &ParticleCollisionInstance::UseWorldSpacePosition)
        .Field("UseFirePointRotation", &ParticleCollisionInstance::UseFirePointRotation)
        .Field("DestroyMainEffect", &ParticleCollisionInstance::DestroyMainEffect);
    RegisterComponent<Meteor>("Meteor")
        .Field("speed", &Meteor::speed)
        .Field("direction", &Meteor::direction)
        .Field("hitFX", &Meteor::hitFX)
        .Operation("Despawn", &Meteor::Despawn);
    RegisterComponent<MeteorShower>("MeteorShower")
        .Field("spawnRadius", &MeteorShower::spawnRadius)
        .Field("spawnRate", &MeteorShower::spawnRate)
        .Field("meteorSpeed", &MeteorShower::meteorSpeed)
        .Field("meteorDirection", &MeteorShower::meteorDirection)
        .Operation("PerformSpawning", &MeteorShower::PerformSpawning);

    RegisterComponent<LaserBot>("LaserBot")
        .Field("shotRadius", &LaserBot::shotRadius)
        .Field("shotCooldown", &LaserBot::shotCooldown)
        .Field("lifetime", &LaserBot::lifetime)
        .Field("rotationSpeed", &LaserBot::rotationSpeed)
        .Field("shotDelay", &LaserBot::shotDelay)
        .Field("damageFactor", &LaserBot::damageFactor);
    // Several names repeat those of LaserBot, but each chain binds them to its own class, so a
    // change to one has to be made in the other by hand.
    RegisterComponent<TurboLaser>("TurboLaser")
        .Field("shot", &TurboLaser::shot)
        .Field("shotCooldown", &TurboLaser::shotCooldown)
        .Field("shotRadius", &TurboLaser::shotRadius)
        .Field("rotationSpeed", &TurboLaser::rotationSpeed)
        .Field("shotDelay", &TurboLaser::shotDelay)
        .Operation("Fire", &TurboLaser::Fire)
        .Operation("TakeAim", &TurboLaser::TakeAim);
    RegisterComponent<LaserShotMover>("LaserShotMover")
        .Field("explosion", &LaserShotMover::explosion)
        .Field("damage", &LaserShotMover::damage)
        .Operation("SpawnExplosion", &LaserShotMover::SpawnExplosion);

    // A record, not a component: it only describes data and registers no operations.
    RegisterRecord<DelayedObject>("DelayedObject")
        .Field("ToActivate", &DelayedObject::ToActivate)
        .Field("ToClone", &DelayedObject::ToClone)
        .Field("delay", &DelayedObject::delay)
        .Field("soundId", &DelayedObject::soundId);
    RegisterComponent<ChainShot>("ChainShot")
        .Field("launcherTips", &ChainShot::launcherTips)
        .Field("shots", &ChainShot::shots)
        .Field("timeAlive", &ChainShot::timeAlive)
        .Field("trailLifetime", &ChainShot::trailLifetime)
        .Operation("Init", &ChainShot::Init);
    RegisterComponent<Bomb>("Bomb")
        .Field("maxRadius", &Bomb::maxRadius)
        .Field("time", &Bomb::time)
        .Field("damage", &Bomb::damage)
        .Field("areWeFromBoss", &Bomb::areWeFromBoss);

    // Only the fire-breath colour is registered. The rage colour is read from the skin's material
    // in Start, so it is set there.
    RegisterComponent<AbilityEmission>("AbilityEmission").Field("firebreathColor", &AbilityEmission::firebreathColor);
    RegisterComponent<RageFXEnabler>("RageFXEnabler")
        .Field("fx", &RageFXEnabler::fx)
        .Operation("Enable", [](RageFXEnabler& enabler, const engine::OperationArgs& a) { enabler.Enable(a.intParameter != 0); });
}
