#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

// How a car is unlocked. Only Level locks a car (until the total experience reaches its price);
// every other value, the unnamed 3 and 8 included, leaves it available.
enum class PriceType : int {
    Coins = 0,
    Ads = 1,
    Stars = 2,
    Daily = 4,
    Gift = 5,
    Crystals = 6,
    Rate = 7,
    Lootbox = 9,
    Level = 10,
};

// Content may name a type or give its number; 3 and 8 have no name of their own.
template <> struct engine::EnumNames<PriceType> {
    static std::vector<std::string> names() {
        return {"Coins", "Ads", "Stars", "Type3", "Daily", "Gift", "Crystals", "Rate", "Type8", "Lootbox", "Level"};
    }
};
