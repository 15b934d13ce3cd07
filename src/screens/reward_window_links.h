#pragma once
// How the reward windows reach the level's HUD and the player's body: through the seams of this
// folder, found in the current world. Either may be missing (tests, the map); callers then skip
// that part.
#include "screens/screen_seams.h"

// The level's HUD, or nullptr.
IRewardWindowHost* RewardWindowHost();
// The player's body, or nullptr.
IMonsterBodyStatus* PlayerBodyStatus();
IMonsterBodyControl* PlayerBodyControl();
