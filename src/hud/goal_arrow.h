#pragma once
// UIGoalArrow: an arrow at the screen's edge that points to the player's nearest goal while no goal
// is in the game camera's view, and hides while one is. It asks ILevelGoal every frame after the
// camera moved (LateUpdate) and stands on the edge of its parent's rectangle (the HUD's safe area),
// `margin` units in, where the line from the screen's middle to the goal leaves it. The search for the
// goal (a sweep of the level) runs every `searchInterval` seconds of real time; the arrow follows the
// camera every frame.
#include <string>

#include <glm/glm.hpp>

#include "hud/hud_seams.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/seam.h"
#include "platform/ui/graphic.h"

class UIGoalArrow : public engine::Behaviour {
public:
    engine::Ref<engine::Text> arrow; // the glyph, on the object that shows and hides
    float margin = 90.0f;
    float searchInterval = 0.25f;

    // The glyph of a screen direction (x right, y up): one of the eight arrows.
    static std::string GlyphFor(glm::vec2 direction);

protected:
    void LateUpdate() override;

private:
    engine::Seam<ILevelGoal> m_goals{"level's goals"};
    float m_searchIn = 0.0f;
    bool m_hasGoal = false;
    glm::vec3 m_goal{0.0f};
};

void RegisterGoalArrowTypes();
