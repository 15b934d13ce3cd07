#pragma once
// What the sound manager asks of the folders above it (found through the current world).
//
//   asks            interface                answered by (folder)
//   footsteps       IPlayerMonsterLocation   the monster selector (monster)

// Where the player's monster is; the sound manager picks water or land footsteps from its height.
class IPlayerMonsterLocation {
public:
    virtual ~IPlayerMonsterLocation() = default;
    // World height (y) of the player's monster; false when there is none.
    virtual bool PlayerMonsterHeight(float& height) const = 0;
};
