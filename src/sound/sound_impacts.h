#pragma once
// Which sounds a hit on an object kind makes, for one random draw r in [0, 1].
#include "core/settings_records.h"

// A rare roar on top of the impact.
inline bool ImpactAddsBreath(float r) { return r < 0.025f; }

// The impact sound id of a kind; nullptr for kinds that make none.
inline const char* ImpactSound(LevelTaskType kind, float r) {
    switch (kind) {
    case LevelTaskType::None:
    case LevelTaskType::Boats:
    case LevelTaskType::Boss: return nullptr;
    case LevelTaskType::Buildings: return r < 0.5f ? "Building_Crash0" : "Building_Crash1";
    case LevelTaskType::Radiation: return "CoinCollected";
    case LevelTaskType::Pumpkin: return "HalloweenPumpkin";
    case LevelTaskType::Cars:
    case LevelTaskType::Trucks:
    case LevelTaskType::Enemies: return "Explosion1";
    case LevelTaskType::Helicopters:
    case LevelTaskType::Cranes:
    case LevelTaskType::Oiltanks:
    case LevelTaskType::GasStation:
    case LevelTaskType::Airplanes:
    case LevelTaskType::HpBox:
    case LevelTaskType::TrainCars: break;
    }
    return r < 0.33f ? "Explosion1" : r < 0.66f ? "Explosion2" : "Explosion3";
}
