#pragma once
// The records of what bonuses and lootboxes hold. They sit with the windows because the lootbox
// window reads them; the loot folder above drops and hands them out.
#include <string>
#include <vector>

#include "platform/scene/assets.h"
#include "platform/scene/enum_names.h"

// What a pick-up or a lootbox entry gives. Revive comes only out of lootboxes.
enum class BonusType { Radiation = 0, Rage = 1, SpecialAbility = 2, Heart = 3, Revive = 4 };
STOMP_ENUM_NAMES(BonusType, "Radiation", "Rage", "SpecialAbility", "Heart", "Revive");
static_assert(engine::EnumCount<BonusType>() == 5);

// Only CollectOnly changes behaviour: it opens without a video.
enum class LootboxType { Bronze = 0, Silver = 1, Gold = 2, CollectOnly = 3 };
STOMP_ENUM_NAMES(LootboxType, "Bronze", "Silver", "Gold", "CollectOnly");
static_assert(engine::EnumCount<LootboxType>() == 4);

// The name of a bonus kind for log lines: its name, or its number when it has none.
std::string BonusTypeText(BonusType type);

// One content of a lootbox: a count from minCount to maxCount inclusive.
struct LootboxItem {
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 1000;

    BonusType bonusType = BonusType::Radiation;
    int minCount = 1;
    int maxCount = 1;

    // minCount and maxCount into 1..1000, then maxCount raised to minCount.
    void Validate();
    // A count drawn from the range (validated on the way, so any record is safe to draw from).
    int DrawCount() const;
};

// A lootbox kind, one settings asset each.
struct Lootbox {
    static constexpr int kMaxWeight = 10000;

    LootboxType lootboxType = LootboxType::Bronze;
    engine::TemplateRef templateRef; // "template": the chest's visible model
    int weight = 1;                  // relative chance to be the one dropped; 0 never drops
    std::vector<LootboxItem> items;

    // The first item of that kind, or nullptr.
    const LootboxItem* GetItem(BonusType bonusType) const;
    // Every item validated; the weight kept within 0..10000.
    void Validate();
};

// Registers the two records (settings assets are read through them).
void RegisterLootRecordTypes();
