#pragma once
// A monster as authored: its camera, movement and boss numbers, its sounds and pictures.
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "core/game_enums.h"
#include "platform/scene/assets.h"

struct CameraSettings {
    float smoothSpeed = 5.0f;
    float elevation = 2.0f;
    float distance = 2.0f;
    float pitch = 1.0f;
    glm::vec3 startOffset{4.0f, 2.0f, 1.0f};
    float startSmoothTime = 2.0f;
    float startSmoothSpeed = 2.0f;
};

struct MovementSettings {
    float moveSpeed = 1.0f;
    float turnSpeed = 45.0f; // degrees per second
    float rageSpeed = 3.0f;
    float ragePreIgnitionTime = 2.0f; // seconds
};

// Boss strength for one mode.
struct BossDifficultySettings {
    LevelModeEnum difficulty = LevelModeEnum::free;
    float hp = 0.0f;
    float hit = 0.0f;
    float strongHit = 0.0f;
};

// One weighted choice of the boss's next behaviour.
struct BossDecision {
    BossState decision = BossState::Default;
    int weight = 0;
};

// The choices for one health band.
struct BossDecisionTable {
    int percentHP = 100;
    std::vector<BossDecision> decisions;
};

// Per-mode boss strength and decision tables of a monster when it is the boss.
struct BossSettings {
    std::vector<BossDifficultySettings> difficultySettings;
    std::vector<BossDecisionTable> decisions;

    bool empty() const { return difficultySettings.empty() && decisions.empty(); }
    // The entry of the current mode; the first entry (logged) when no entry matches; none when empty.
    const BossDifficultySettings* GetCurrentDifficultySettings() const;
};

// A named sound as authored; a monster's own version replaces the game-wide sound of the same name.
struct Sound {
    std::string name;
    std::string clip;   // sound file in assets/sounds
    std::string output; // mixer channel
    float volume = 0.5f;
    float volumeFluctuation = 0.0f;
    float pitch = 1.0f;
    float pitchFluctuation = 0.0f;
};

struct MonsterSettings {
    static constexpr int maxAbilities = 2;

    int starsToUnlock = 0;
    int radsToUnlock = 0; // 0: owned as soon as unlocked
    CameraSettings cameraSettings;
    MovementSettings movementSettings;
    // Entry 0: the first (rage) button; entry 1: the special ability, whose charges are saved.
    std::array<AbilityType, maxAbilities> abilities{AbilityType::Rage, AbilityType::Rage};
    std::array<Sprite, kUIPlaceCount> uiIcons{};
    std::vector<Sound> sounds;
    MonsterId id = MonsterId::Raptor;
    BossSettings bossSettings;

    std::string assetName; // for log lines; set by whoever validates the asset (the loader does not)

    Sprite GetSprite(UIPlace place) const;
    AbilityType GetSpecialAbility() const { return abilities[1]; }
    // The monster's own sound of that name, or none.
    const Sound* GetSound(const std::string& soundName) const;
    // Boss strength for the current mode, or none when this monster has no boss settings.
    const BossDifficultySettings* GetBossSettings() const;
    // Logs "Bad image: <place> in <asset>" for every missing picture; true when all are set.
    bool ValidateIcons() const;

private:
    mutable std::optional<std::unordered_map<std::string, size_t>> m_soundsTable; // name -> index of sounds
};
