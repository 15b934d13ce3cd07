#pragma once
// Upgrades: authored records with one value per upgrade level and one price per purchasable level.
// The saved state keeps only the level reached; several types share one saved level, and only the
// "master" types are listed and bought. Gameplay asks UpgradesManager for the current value of a type.
#include <string>
#include <vector>

#include "core/settings_records.h"
#include "platform/scene/assets.h"
#include "core/class_instance.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

enum class UpgradeType {
    None = 0, MagnetRadius = 1, MagnetAcceleration = 2, AbilityFirebreathAngle = 3, AbilityRageTime = 4,
    MonsterSpeed = 5, LevelTimer = 6, MonsterHP = 7, MonsterHPStart = 8, MonsterHpRefill = 9,
    AbilityMeteorShowerCount = 10, AbilityLaserBotTime = 11, AbilityMeteorMaxRadius = 12, MonsterDamage = 13,
    MonsterTurnSpeed = 14, MonsterStrongDamage = 15,
};
STOMP_ENUM_NAMES(UpgradeType, "None", "MagnetRadius", "MagnetAcceleration", "AbilityFirebreathAngle",
                 "AbilityRageTime", "MonsterSpeed", "LevelTimer", "MonsterHP", "MonsterHPStart", "MonsterHpRefill",
                 "AbilityMeteorShowerCount", "AbilityLaserBotTime", "AbilityMeteorMaxRadius", "MonsterDamage",
                 "MonsterTurnSpeed", "MonsterStrongDamage");
static_assert(engine::EnumCount<UpgradeType>() == 16);

struct Upgrade {
    enum class Unit { None = 0, Percent = 1, Second = 2, Multiplier = 3 };

    UpgradeType type = UpgradeType::None;
    Sprite icon;
    Unit unit = Unit::None;
    std::string title;
    std::string description;    // template for levels below the last: {CURRENT} {STEP} {NEXT} {TOTAL}
    std::string descriptionMax; // template for the last level
    bool masterUpgrade = false; // listed and bought; the other types follow a master's level
    std::vector<float> values;  // value at each level (0 = not upgraded)
    std::vector<int> prices;    // prices[k] buys level k + 1

    std::string assetName; // for log lines; set when the catalogue is read

    float GetValue(int lvl) const;
    std::string ValueString(float value) const;
    std::string GetDescription(int lvl) const;
    int PriceCount() const { return static_cast<int>(prices.size()); }
};
STOMP_ENUM_NAMES(Upgrade::Unit, "None", "Percent", "Second", "Multiplier");

class UpgradesManager : public engine::Behaviour, public ClassInstance<UpgradesManager> {
public:
    static constexpr const char* kInstanceName = "UpgradesManager";
    std::vector<engine::Asset<Upgrade>> upgrades; // the catalogue in display order

    int GetUpgradeLevel(UpgradeType type) const;
    void SetUpgradeLevel(UpgradeType type, int level);
    float GetUpgradeValue(UpgradeType type) const;
    Upgrade* FindUpgrade(UpgradeType type) const;
    bool IsUpgradePossible() const;
    // Health is kept as a share of the monster's own (1 is the whole of it, as the health upgrades
    // write it in their percent unit); the health bar's numbers and every amount of health a player
    // is told about ("a heart restores 20 health") read it times this: 100 for the percent unit, else 1.
    float HealthScale() const;

    // Whether buying writes the saved level of this type.
    static bool IsWritable(UpgradeType type);

protected:
    void Awake() override;
};

// The text of an upgrade type for log lines: its name, or its number when it has none.
std::string UpgradeTypeText(UpgradeType type);
