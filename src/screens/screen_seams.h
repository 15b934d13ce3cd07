#pragma once
// What the windows (and the HUD above them) ask of the monster and enemy folders, found through the
// current world. Nothing answering means that part is not in this scene (the map, tests).
//
//   asks                      interface               answered by (folder)
//   level-end window, HUD     IBossProvider           the boss manager (enemies)
//   revive window, HUD        IPlayerMonsterProvider  the monster selector (monster)

// The numbers of a monster body the windows and the HUD show.
struct MonsterBodyStatus {
    float hpAmount = 0.0f;
    float hpMax = 0.0f;
    int score = 0;
};

class IMonsterBodyStatus {
public:
    virtual ~IMonsterBodyStatus() = default;
    virtual MonsterBodyStatus BodyStatus() const = 0;
};

// The active boss's body; nullptr on levels without a boss.
class IBossProvider {
public:
    virtual ~IBossProvider() = default;
    virtual IMonsterBodyStatus* Boss() = 0;
};

// The player's monster body; nullptr when there is none.
class IPlayerMonsterProvider {
public:
    virtual ~IPlayerMonsterProvider() = default;
    virtual IMonsterBodyStatus* PlayerBody() = 0;
};
