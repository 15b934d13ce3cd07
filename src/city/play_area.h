#pragma once
// The ground the monsters walk on. A PlayArea is a rectangle on the ground that keeps every monster
// body (the player's and the boss's) inside it: a monster that walks into its edge stops there and
// slides along it. The city has one round its streets; a closed arena has one of its own on its
// walls, so while the walls stand nobody leaves. WaterArea marks the city's water: its bed slopes
// down from the shore, and a monster over it wades at the bed's height (the city's PlayArea lowers
// and raises it there at its own pace), deep enough for the water footsteps.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace engine {
class GameObject;
}

class WaterArea : public engine::Behaviour {
public:
    glm::vec2 size{10.0f, 10.0f}; // world units along x and z, centred on the object
    float depth = -0.8f;          // the height a monster stands at away from the shore
    float shore = 3.0f;           // the bed falls from the ground to `depth` over this many units

    // Whether (x, z) lies over this water.
    bool Covers(float x, float z) const;
    // The bed's height at (x, z): the object's own height at the water's edge, `depth` from `shore`
    // units in. Only meaningful where Covers.
    float BedHeight(float x, float z) const;
};

class PlayArea : public engine::Behaviour {
public:
    glm::vec2 size{100.0f, 100.0f}; // world units along x and z, centred on the object
    float margin = 1.0f;            // how far inside the edge a monster's centre stays
    float wadeSpeed = 1.5f;         // units per second a monster goes down into or up out of the water
    // The monsters stand where this area says, not on the ground's collider: bodies on walkerLayer
    // do not touch colliders on groundLayer (none when negative), so the ground never lifts a monster
    // out of the water it wades in.
    int walkerLayer = 8;
    int groundLayer = -1;

    // `position` moved inside the rectangle (less the margin); its height is kept.
    glm::vec3 Keep(const glm::vec3& position) const;
    // Whether `position` lies within the rectangle (its margin included).
    bool Contains(const glm::vec3& position) const;
    // The ground's height at (x, z): the lowest water bed there, else the area's own height.
    float GroundHeight(float x, float z) const;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void FindMonsters();

    std::vector<engine::Ref<engine::GameObject>> m_monsters;
    std::vector<engine::Ref<WaterArea>> m_water;
    float m_sinceSearch = 0.0f;
    bool m_searched = false;
};
