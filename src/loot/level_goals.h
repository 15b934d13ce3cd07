#pragma once
// The level's goals as a player reads them off the screen, shared by the HUD's goal arrow (the
// component LevelGoals, which every level scene holds, answers ILevelGoal) and --player-hints. It
// lives with the loot, the lowest folder that sees the tasks' objects, the boss and the chests.
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/settings_records.h"
#include "hud/hud_seams.h"
#include "platform/scene/component.h"

namespace engine {
class GameObject;
class World;
} // namespace engine

struct LevelGoal {
    const engine::GameObject* object = nullptr;
    std::string kind;           // the task kind ("Buildings", "Enemies"...), "Boss" or "Chest"
    float distance = std::numeric_limits<float>::max();
    bool wanted = false;        // what the level asks for now, not merely something still standing
};

// Nearest to `from` (on the ground plane): before the clock runs out what an open task counts
// (broken buildings count for rads); after it the enemies; with neither the boss, then a chest that
// waits to be picked up; with none of these, the nearest thing still standing (not wanted).
// `open` lists the open task kinds; `assault` says whether the clock has run out.
LevelGoal FindLevelGoal(engine::World& world, glm::vec3 from, const std::vector<LevelTaskType>& open, bool assault);

// The open task kinds of the current level (none in free play) and whether the clock has run out.
std::vector<LevelTaskType> OpenTaskKinds();
bool AssaultStarted();

class LevelGoals : public engine::Behaviour, public ILevelGoal {
public:
    bool NearestGoal(glm::vec3& position) override;
};
