#pragma once
// WaterSplash: spray where the monster's feet come down in water. It sits on the model's root next
// to MonsterLook and reads its walk cycle: each time a foot lands (the stride passes its middle)
// while that foot stands over a renderer drawn with `waterMaterial`, the `splash` particle system is
// moved under the foot and bursts. The water is found once, at the first frame (it does not move).
// It only reads the model and the scene; it never touches game state.
#include <string>
#include <vector>

#include "platform/scene/bounds.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine
class MonsterLook;

class WaterSplash : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> splash;
    std::string waterMaterial = "CityWater";
    int burst = 14;           // particles per footfall
    float minGait = 0.2f;     // standing or shuffling feet do not splash

    int splashes() const { return m_splashes; }
    // Whether a point stands over the water found at the first frame (and not far above it).
    bool OverWater(const glm::vec3& point) const;

protected:
    void Start() override;
    // After MonsterLook's pose of this frame.
    void LateUpdate() override;

private:
    engine::Ref<MonsterLook> m_look;
    engine::Ref<engine::GameObject> m_legL, m_legR;
    std::vector<engine::Bounds> m_water;
    float m_lastStride = 0.0f;
    int m_splashes = 0;
};
