/*
 * Turns saved upgrade levels into gameplay values and texts. An Upgrade holds the authored tables;
 * UpgradesManager finds the one for a type, reads the level from the gorlaxStats of
 * PersistentDataManager, and GetUpgradeValue joins the two. Levels are not cached here, so a
 * change in the saved data counts at the next read. Several types can share one saved level, and
 * exactly one type of each such group may write it.
 */
#include "core/upgrades.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

std::string UpgradeTypeText(UpgradeType type) {
    const std::string_view name = engine::EnumToString(type);
    return name.empty() ? std::to_string(static_cast<int>(type)) : std::string(name);
}

// ---- Upgrade ----

float Upgrade::GetValue(int lvl) const {
    if (values.empty()) {
        engine::Log::Warning(fmt::format("No value set for {0}, level {1}", assetName, lvl));
        return 0.0f;
    }
    // The -1 that GetUpgradeLevel returns for a missing level ends up here and gives 0.
    if (lvl < 0) {
        engine::Log::Warning("Bad level");
        return 0.0f;
    }
    // With values 1, 1.5 and 2, level 1 gives 1.5, while level 5 falls through to the warning and
    // gives 2.
    if (static_cast<size_t>(lvl) < values.size()) return values[static_cast<size_t>(lvl)];
    engine::Log::Warning(
        fmt::format("No corresponding value set for {0}, level {1}. Using max value.", assetName, lvl));
    return values.back();
}

namespace {
// Whole-number form: midpoints away from zero, like the platform's fixed-point formatting.
std::string Whole(double value) {
    // std::round takes 2.5 to 3 and -2.5 to -3.
    const double rounded = std::round(value);
    // Casting a non-finite or too large double to int64_t is undefined. The limit also lies below
    // 2^53, up to which a double holds whole numbers exactly.
    if (!std::isfinite(rounded) || std::abs(rounded) > 9.0e15) return fmt::format("{}", value);
    return fmt::format("{}", static_cast<int64_t>(rounded));
}
} // namespace

std::string Upgrade::ValueString(float value) const {
    switch (unit) {
    case Unit::None: return fmt::format("{}", value);
    // Percent values are stored as fractions: 0.25 becomes "25%".
    case Unit::Percent: return Whole(static_cast<double>(value) * 100.0) + "%";
    case Unit::Second: return Whole(value) + "sec";
    case Unit::Multiplier: return Whole(value) + "x";
    }
    engine::Log::Warning("Unknown unit");
    return fmt::format("{}", value);
}

// Fills the placeholders in the text for one level. Unlike GetValue, it pulls a level outside the
// table to the nearest end without a warning, so -1 reads as level 0.
std::string Upgrade::GetDescription(int lvl) const {
    if (values.empty()) {
        engine::Log::Warning(fmt::format("No value set for {0}, level {1}", assetName, lvl));
        return description;
    }
    const int last = static_cast<int>(values.size()) - 1;
    if (lvl > last) lvl = last;
    if (lvl < 1) lvl = 0;
    const float current = values[static_cast<size_t>(lvl)];
    // At the last level next equals current, which makes the step 0 and keeps the index inside the
    // table.
    const float next = values[static_cast<size_t>(lvl == last ? lvl : lvl + 1)];
    const float total = values.back();
    // For percent values 0.1, 0.2 and 0.5 at level 1, the texts are current 20%, step 30%, next
    // 50% and total 50%.
    const float step = next - current;
    auto wrap = [this](float v) { return fmt::format("<color=green>{0}</color>", ValueString(v)); };

    std::string text = lvl == last ? descriptionMax : description;
    const std::pair<const char*, std::string> holes[] = {
        {"{CURRENT}", wrap(current)}, {"{STEP}", wrap(step)}, {"{NEXT}", wrap(next)}, {"{TOTAL}", wrap(total)}};
    for (const auto& [hole, filled] : holes) {
        // Replaces repeated placeholders too, and continues behind the inserted text so that it is
        // not searched again for the same one.
        for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + filled.size()))
            text.replace(at, std::string_view(hole).size(), filled);
    }
    return text;
}

// ---- UpgradesManager ----

void UpgradesManager::Awake() { ClaimInstance(); }

namespace {
// The saved level a type reads; nullptr for None and unknown values.
int32_t* LevelField(PersistentGorlaxStats& s, UpgradeType type) {
    // Types listed together rise together: raising AbilityRageTime also moves the five other types
    // that read rageLevel. The pointer leads into the caller's stats, so writing through it
    // changes the saved progress directly.
    switch (type) {
    case UpgradeType::MagnetRadius:
    case UpgradeType::MagnetAcceleration: return &s.magnetLevel;
    case UpgradeType::AbilityFirebreathAngle:
    case UpgradeType::AbilityRageTime:
    case UpgradeType::AbilityMeteorShowerCount:
    case UpgradeType::AbilityLaserBotTime:
    case UpgradeType::AbilityMeteorMaxRadius:
    case UpgradeType::MonsterStrongDamage: return &s.rageLevel;
    case UpgradeType::MonsterSpeed: return &s.speedLevel;
    case UpgradeType::LevelTimer: return &s.timerLevel;
    case UpgradeType::MonsterHP:
    case UpgradeType::MonsterHPStart: return &s.hpLevel;
    case UpgradeType::MonsterHpRefill: return &s.hpRefillLevel;
    case UpgradeType::MonsterDamage: return &s.damageLevel;
    case UpgradeType::MonsterTurnSpeed: return &s.turnSpeedLevel;
    case UpgradeType::None: break;
    }
    return nullptr;
}
} // namespace

// Names one type per saved level; the types sharing that level follow it. Each type accepted here
// must also have a field in LevelField, because SetUpgradeLevel dereferences that result without a
// null check.
bool UpgradesManager::IsWritable(UpgradeType type) {
    switch (type) {
    case UpgradeType::MagnetRadius:
    case UpgradeType::AbilityRageTime:
    case UpgradeType::MonsterSpeed:
    case UpgradeType::LevelTimer:
    case UpgradeType::MonsterHP:
    case UpgradeType::MonsterHpRefill:
    case UpgradeType::MonsterDamage:
    case UpgradeType::MonsterTurnSpeed: return true;
    default: return false;
    }
}

// Returns -1 when there is no level to read. Only an unknown type is logged; missing saved data
// stays silent.
int UpgradesManager::GetUpgradeLevel(UpgradeType type) const {
    PersistentDataManager* data = PersistentDataManager::Instance();
    int32_t* field = data ? LevelField(data->gorlaxStats, type) : nullptr;
    if (!field) {
        if (data) engine::Log::Warning("No level value for " + UpgradeTypeText(type));
        return -1;
    }
    return *field;
}

void UpgradesManager::SetUpgradeLevel(UpgradeType type, int level) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return;
    if (!IsWritable(type)) {
        engine::Log::Warning("Bad upgrade " + UpgradeTypeText(type));
    } else {
        const Upgrade* upgrade = FindUpgrade(type);
        const int valueCount = upgrade ? static_cast<int>(upgrade->values.size()) : 0;
        // The check only reports; the level is stored as given. With 4 values, levels 0 to 3 pass
        // without a warning.
        if (level < 0 || level >= valueCount) engine::Log::Warning("Bad upgrade level " + std::to_string(level));
        *LevelField(data->gorlaxStats, type) = level;
    }
    // Saves the whole state, including rads the buy button has just taken. It also runs after a
    // refused type.
    data->Save();
}

float UpgradesManager::GetUpgradeValue(UpgradeType type) const {
    const Upgrade* upgrade = FindUpgrade(type);
    if (!upgrade) return 0.0f; // logged by FindUpgrade
    return upgrade->GetValue(GetUpgradeLevel(type));
}

// The first entry of the type wins, and empty entries are skipped. Null is returned, with a
// warning, when none matches.
Upgrade* UpgradesManager::FindUpgrade(UpgradeType type) const {
    for (const engine::Asset<Upgrade>& entry : upgrades) {
        Upgrade* upgrade = entry.get();
        if (!upgrade || upgrade->type != type) continue;
        // Filled in on the first find, so that the warnings in GetValue and GetDescription can
        // name the asset.
        if (upgrade->assetName.empty()) upgrade->assetName = entry.name();
        return upgrade;
    }
    engine::Log::Warning("No upgrade data for " + UpgradeTypeText(type));
    return nullptr;
}

// Percent health values are fractions, so a scale of 100 turns 1.5 into 150; other units are taken
// as they are. The list is searched directly, so a missing MonsterHP upgrade gives 1 without the
// warning FindUpgrade would log.
float UpgradesManager::HealthScale() const {
    for (const engine::Asset<Upgrade>& entry : upgrades)
        if (const Upgrade* upgrade = entry.get(); upgrade && upgrade->type == UpgradeType::MonsterHP)
            return upgrade->unit == Upgrade::Unit::Percent ? 100.0f : 1.0f;
    return 1.0f;
}

// True as soon as one master upgrade can be bought now, by the same rules as the buy button: a
// writable type, a price left, and rads that at least equal it.
bool UpgradesManager::IsUpgradePossible() const {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) return false;
    for (const engine::Asset<Upgrade>& entry : upgrades) {
        const Upgrade* upgrade = entry.get();
        // A master of a type that buying cannot raise would stay "possible" for ever.
        if (!upgrade || !upgrade->masterUpgrade || !IsWritable(upgrade->type)) continue;
        const int level = std::max(GetUpgradeLevel(upgrade->type), 0); // a bad saved level reads as 0
        // Complete upgrades have no next price; this test also guards the index below. With prices
        // 100 and 250, level 1 and 250 rads give true, while level 2 is skipped.
        if (level >= upgrade->PriceCount()) continue;
        if (upgrade->prices[static_cast<size_t>(level)] <= data->coinCount) return true;
    }
    return false;
}
