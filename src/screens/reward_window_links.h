#pragma once
// How the reward windows reach the level's HUD and the player's body: through the seams of this
// folder, found in the current world. Either may be missing (tests, the map); callers then skip
// that part.
#include <string>

#include "screens/screen_seams.h"

// The level's HUD, or nullptr.
IRewardWindowHost* RewardWindowHost();
// The player's body, or nullptr.
IMonsterBodyStatus* PlayerBodyStatus();
IMonsterBodyControl* PlayerBodyControl();

// Plays a sound of a reward window's show (a star, a row, a chest bursting) without drawing from the
// game's random stream: a sound's pitch and volume draw from it, and a seeded level must play out
// the same whatever the windows showed on the way.
void PlayShowSound(const std::string& soundName);
