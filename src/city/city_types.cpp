/*
 * Tells the engine's component registry which city types exist, which members are loaded from
 * scene files and templates, and which methods can be called by name. A chain begins with the type
 * and adds fields and operations, pairing a saved name with a member pointer or a small adapter.
 * State that a component works out while running, such as a car's route or the broken stages, is
 * left out and starts from the class's own code.
 */
#include "city/city_types.h"

#include "city/ai_driver.h"
#include "city/ambient_effects.h"
#include "city/destructibles.h"
#include "city/play_area.h"
#include "city/scene_dressing.h"
#include "city/traffic.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/reflect.h"

// The quoted names are what stored data is matched by, so a member can be renamed in C++ while its
// string stays, but changing a string cuts the tie to files already saved. A new member is not
// loaded until it gets a line here.
void RegisterCityTypes() {
    using engine::RegisterComponent;
    using engine::RegisterRecord;

    // A plain record, not a component: BuildingController holds a list of them in buildingParts.
    // hpTrigger is measured in the same points as the building's hitPoints.
    RegisterRecord<BuildingStruct>("BuildingStruct")
        .Field("buildingMesh", &BuildingStruct::buildingMesh)
        .Field("brokenMesh", &BuildingStruct::brokenMesh)
        .Field("buildingFX", &BuildingStruct::buildingFX)
        .Field("hpTrigger", &BuildingStruct::hpTrigger);
    // hitPoints is the live value that HandleUpdate lowers, so the stored number is the building's
    // starting strength.
    RegisterComponent<BuildingController>("BuildingController")
        .Field("objectType", &BuildingController::objectType)
        .Field("scoreValue", &BuildingController::scoreValue)
        .Field("hitPoints", &BuildingController::hitPoints)
        .Field("lights", &BuildingController::lights)
        .Field("buildingParts", &BuildingController::buildingParts)
        .Operation("SpawnBonuses", &BuildingController::SpawnBonuses)
        .Operation("OnUpdateLighting", &BuildingController::OnUpdateLighting);
    // killTimer counts from the break and matters just when isDisappearing is set. isAlive is not
    // offered, since Start sets it to true.
    RegisterComponent<UtilityController>("UtilityController")
        .Field("objectType", &UtilityController::objectType)
        .Field("buildingMesh", &UtilityController::buildingMesh)
        .Field("brokenMesh", &UtilityController::brokenMesh)
        .Field("buildingFX", &UtilityController::buildingFX)
        .Field("lights", &UtilityController::lights)
        .Field("killTimer", &UtilityController::killTimer)
        .Field("isDisappearing", &UtilityController::isDisappearing)
        .Field("scoreValue", &UtilityController::scoreValue)
        .Operation("UpdateState", &UtilityController::UpdateState)
        .Operation("SpawnBonuses", &UtilityController::SpawnBonuses)
        .Operation("OnUpdateLighting", [](UtilityController& prop, const engine::OperationArgs& a) {
            // The operation carries an integer while the method takes a DayNightTime: 1 means
            // night, and other values such as 0 or 2 mean day.
            prop.OnUpdateLighting(a.intParameter == 1 ? DayNightTime::Night : DayNightTime::Day);
        });
    RegisterComponent<BrickColliderScript>("BrickColliderScript")
        .Field("killHeight", &BrickColliderScript::killHeight)
        .Field("maxLifetime", &BrickColliderScript::maxLifetime);
    // Calling DoTrigger by name switches the two lists of objects but does not mark the arena as
    // closed.
    RegisterComponent<ArenaWallsTrigger>("ArenaWallsTrigger")
        .Field("toEnable", &ArenaWallsTrigger::toEnable)
        .Field("toDisable", &ArenaWallsTrigger::toDisable)
        .Field("bringInDistance", &ArenaWallsTrigger::bringInDistance)
        .Operation("DoTrigger", &ArenaWallsTrigger::DoTrigger);
    RegisterComponent<PlayArea>("PlayArea")
        .Field("size", &PlayArea::size)
        .Field("margin", &PlayArea::margin)
        .Field("wadeSpeed", &PlayArea::wadeSpeed)
        .Field("walkerLayer", &PlayArea::walkerLayer)
        .Field("groundLayer", &PlayArea::groundLayer);
    RegisterComponent<WaterArea>("WaterArea")
        .Field("size", &WaterArea::size)
        .Field("depth", &WaterArea::depth)
        .Field("shore", &WaterArea::shore);

    // despawnPoint is read by AIDriver, which parks a car when its path ends and such a crossing
    // is the next one ahead.
    RegisterComponent<CrossPoint>("CrossPoint")
        .Field("lines", &CrossPoint::lines)
        .Field("spawnPoint", &CrossPoint::spawnPoint)
        .Field("despawnPoint", &CrossPoint::despawnPoint)
        .Operation("PrepareCurveCache", &CrossPoint::PrepareCurveCache);
    // With tryToResolveJams off, a blocked AIDriver enters none of its jam states and simply
    // stands until the way ahead is free.
    RegisterComponent<TrafficController>("TrafficController")
        .Field("movementType", &TrafficController::movementType)
        .Field("crossroadsCurveFactor", &TrafficController::crossroadsCurveFactor)
        .Field("crossroadsCurveSize", &TrafficController::crossroadsCurveSize)
        .Field("crossroadsWidth", &TrafficController::crossroadsWidth)
        .Field("crossroadsEntryOffset", &TrafficController::crossroadsEntryOffset)
        .Field("crossroadsRouteOffset", &TrafficController::crossroadsRouteOffset)
        .Field("carPool", &TrafficController::carPool)
        .Field("spawnInterval", &TrafficController::spawnInterval)
        .Field("minSpeed", &TrafficController::minSpeed)
        .Field("maxSpeed", &TrafficController::maxSpeed)
        .Field("tryToResolveJams", &TrafficController::tryToResolveJams)
        .Operation("Init", &TrafficController::Init)
        .Operation("SpawnCar", &TrafficController::SpawnCar);
    // carMinDistance has to be smaller than carSlowdownDistance to leave a band for slowing down:
    // with 2 and 5 the speed goes from full at 5 units to 0.4 of moveSpeed just above 2, then to
    // zero. speedModifier is left out because the proximity sensor writes it during play.
    RegisterComponent<AIDriver>("AIDriver")
        .Field("moveSpeed", &AIDriver::moveSpeed)
        .Field("carMinDistance", &AIDriver::carMinDistance)
        .Field("carSlowdownDistance", &AIDriver::carSlowdownDistance)
        .Field("collisionMask", &AIDriver::collisionMask)
        .Operation("Despawn", &AIDriver::Despawn);

    RegisterComponent<CarRandomizer>("CarRandomizer").Field("carTemplates", &CarRandomizer::carTemplates);
    RegisterComponent<CarColorRandomizer>("CarColorRandomizer")
        .Field("carMesh", &CarColorRandomizer::carMesh)
        .Field("colors", &CarColorRandomizer::colors);
    RegisterComponent<ContainerRandomizer>("ContainerRandomizer");
    RegisterComponent<TemplateRandomizer>("TemplateRandomizer")
        .Field("templates", &TemplateRandomizer::templates)
        .Operation("InstantiateRandomTemplate", &TemplateRandomizer::InstantiateRandomTemplate);
    RegisterComponent<MultipleObjectsEnabler>("MultipleObjectsEnabler")
        .Field("objects", &MultipleObjectsEnabler::objects)
        .Operation("Enable", &MultipleObjectsEnabler::Enable);
    RegisterComponent<FreeModeHider>("FreeModeHider");
    RegisterComponent<CheatModeEnabler>("CheatModeEnabler")
        .Field("cheatButton", &CheatModeEnabler::cheatButton)
        .Field("requiredPresses", &CheatModeEnabler::requiredPresses)
        .Operation("OnCheatButton", &CheatModeEnabler::OnCheatButton);

    RegisterComponent<UVScroller>("UVScroller")
        .Field("scrollSpeed", &UVScroller::scrollSpeed)
        .Field("rend", &UVScroller::rend);
    RegisterComponent<RandomRotator>("RandomRotator").Field("useScale", &RandomRotator::useScale);
    RegisterComponent<TimedDisable>("TimedDisable").Field("time", &TimedDisable::time);
    // The direction flags and timers are private and not stored, so a loaded animation begins with
    // both flags up and its timers at zero.
    RegisterComponent<AnimationScript>("AnimationScript")
        .Field("isAnimated", &AnimationScript::isAnimated)
        .Field("isRotating", &AnimationScript::isRotating)
        .Field("isFloating", &AnimationScript::isFloating)
        .Field("isScaling", &AnimationScript::isScaling)
        .Field("rotationAngle", &AnimationScript::rotationAngle)
        .Field("rotationSpeed", &AnimationScript::rotationSpeed)
        .Field("floatSpeed", &AnimationScript::floatSpeed)
        .Field("floatRate", &AnimationScript::floatRate)
        .Field("startScale", &AnimationScript::startScale)
        .Field("endScale", &AnimationScript::endScale)
        .Field("scaleSpeed", &AnimationScript::scaleSpeed)
        .Field("scaleRate", &AnimationScript::scaleRate);
    // These saved names include the m_ prefix, unlike those of the other types here.
    RegisterComponent<MirrorReflection>("MirrorReflection")
        .Field("m_DisablePixelLights", &MirrorReflection::m_DisablePixelLights)
        .Field("m_TextureSize", &MirrorReflection::m_TextureSize)
        .Field("m_ClipPlaneOffset", &MirrorReflection::m_ClipPlaneOffset)
        .Field("m_ReflectLayers", &MirrorReflection::m_ReflectLayers);
}
