/*
 * Ties the tunable members of four look components to text names in the type registry. The names
 * are plain strings, so renaming a member does not rename its key.
 */
#include "look/look_types.h"

#include "look/level_atmosphere.h"
#include "look/monster_look.h"
#include "look/task_row_pictures.h"
#include "look/water_splash.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/reflect.h"

void RegisterLookTypes() {
    using engine::RegisterComponent;

    // Joints, renderers and running state are left out because Bind and LateUpdate fill them. Bind
    // compares hideMaterial with material names, so a change after binding has no effect until
    // Bind runs again.
    RegisterComponent<MonsterLook>("MonsterLook")
        .Field("strideDegrees", &MonsterLook::strideDegrees)
        .Field("stepsPerSecond", &MonsterLook::stepsPerSecond)
        .Field("runPace", &MonsterLook::runPace)
        .Field("bobHeight", &MonsterLook::bobHeight)
        .Field("glowColor", &MonsterLook::glowColor)
        .Field("flareColor", &MonsterLook::flareColor)
        .Field("hideMaterial", &MonsterLook::hideMaterial);

    // Awake copies fogStart, fogEnd, dayAmbient and groundColor once, so later changes to them do
    // not reach the scene, whereas sunAngles and the colours used by SkyFor are read again in
    // LateUpdate.
    RegisterComponent<LevelAtmosphere>("LevelAtmosphere")
        .Field("sunAngles", &LevelAtmosphere::sunAngles)
        .Field("dayAmbient", &LevelAtmosphere::dayAmbient)
        .Field("dayFog", &LevelAtmosphere::dayFog)
        .Field("daySky", &LevelAtmosphere::daySky)
        .Field("nightAmbient", &LevelAtmosphere::nightAmbient)
        .Field("nightFog", &LevelAtmosphere::nightFog)
        .Field("nightSky", &LevelAtmosphere::nightSky)
        .Field("nightSun", &LevelAtmosphere::nightSun)
        .Field("groundColor", &LevelAtmosphere::groundColor)
        .Field("fogStart", &LevelAtmosphere::fogStart)
        .Field("fogEnd", &LevelAtmosphere::fogEnd);

    RegisterComponent<TaskRowPictures>("TaskRowPictures")
        .Field("taskImages", &TaskRowPictures::taskImages)
        .Field("bonusImage", &TaskRowPictures::bonusImage);

    RegisterComponent<WaterSplash>("WaterSplash")
        .Field("splash", &WaterSplash::splash)
        .Field("waterMaterial", &WaterSplash::waterMaterial)
        .Field("burst", &WaterSplash::burst)
        .Field("minGait", &WaterSplash::minGait);
}
