#pragma once
// What the city tells the folders above it, one set per world. The city raises them without knowing
// who listens; the camera turns them into the feel of a collapse.
//
//   event         raised by                              heard by
//   onCollapse    a building stage breaking              camera (shake by size, hit-stop)
#include <glm/glm.hpp>

#include "platform/scene/event.h"
#include "platform/scene/world.h"

struct CityEvents {
    // Where the stage stood, its largest side in world units, and whether the whole building is down.
    engine::Event<const glm::vec3&, float, bool> onCollapse;

    static CityEvents& Current() { return engine::CurrentContext<CityEvents>(); }
};
