/*
 * Clamps lootbox records to their limits, draws counts from them, looks items up by bonus kind and
 * registers the record fields under their names. Drawing validates a copy, so it works whether or
 * not the stored record has been validated.
 */
#include "screens/loot_records.h"

#include <algorithm>

#include "platform/scene/reflect.h"
#include "platform/time/random.h"

std::string BonusTypeText(BonusType type) {
    const std::string_view name = engine::EnumToString(type);
    return name.empty() ? std::to_string(static_cast<int>(type)) : std::string(name);
}

void LootboxItem::Validate() {
    minCount = std::clamp(minCount, kMinCount, kMaxCount);
    maxCount = std::clamp(maxCount, kMinCount, kMaxCount);
    // Raising the upper bound last keeps the range from being empty: 5 and 2 become 5 and 5.
    maxCount = std::max(maxCount, minCount);
}

int LootboxItem::DrawCount() const {
    LootboxItem valid = *this;
    valid.Validate();
    // The + 1 keeps maxCount itself reachable: a record of 2 to 4 calls Range(2, 5) and gives 2, 3
    // or 4.
    return engine::Random::Range(valid.minCount, valid.maxCount + 1);
}

const LootboxItem* Lootbox::GetItem(BonusType bonusType) const {
    for (const LootboxItem& item : items)
        if (item.bonusType == bonusType) return &item;
    return nullptr;
}

void Lootbox::Validate() {
    for (LootboxItem& item : items) item.Validate();
    weight = std::clamp(weight, 0, kMaxWeight);
}

void RegisterLootRecordTypes() {
    engine::RegisterRecord<LootboxItem>("LootboxItem")
        .Field("bonusType", &LootboxItem::bonusType)
        .Field("minCount", &LootboxItem::minCount)
        .Field("maxCount", &LootboxItem::maxCount);
    engine::RegisterRecord<Lootbox>("Lootbox")
        .Field("lootboxType", &Lootbox::lootboxType)
        .Field("template", &Lootbox::templateRef)
        .Field("weight", &Lootbox::weight)
        .Field("items", &Lootbox::items);
}
