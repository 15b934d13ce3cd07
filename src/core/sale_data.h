#pragma once
// The monster discounts (authored, and overwritten by remote configuration).
#include <vector>

#include "core/game_enums.h"

struct MonsterSaleDataEntity {
    MonsterId id = MonsterId::Raptor;
    int discount = 0; // percent off
};

struct SaleData {
    std::vector<MonsterSaleDataEntity> monsterDiscounts;

    // Percent off for the first entry of that monster when it lies in 0..100; else 0.
    int GetMonsterDiscount(MonsterId id) const;
};
