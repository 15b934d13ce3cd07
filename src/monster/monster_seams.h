#pragma once
// What the monster asks of the folders above it, found on its ability object; a missing answer means
// that part is not there and the monster skips it. (What it hits in the city, it reaches through the
// city's own faces: city/city_targets.h.)
//
//   asks                 interface               answered by
//   meteor-shower stop   IMeteorRainEmitter      the meteor-rain emitter on an ability object (abilities)
#include "city/city_targets.h"

// The meteor rain an ability object may carry; released when the cast ends.
class IMeteorRainEmitter {
public:
    virtual ~IMeteorRainEmitter() = default;
    virtual void StartMeteorRain(int count, float damage) = 0;
};
