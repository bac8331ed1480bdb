#pragma once
#include <vector>

#include "engine/assets/Asset.h"
#include "game/state/PriceType.h"

// The unlock rule of each car: entry i prices car i, so the list must be at least as long as
// the car list.
class PriceList : public engine::Asset {
public:
    struct Price {
        PriceType priceType = PriceType::Coins;
        int price = 0;

        template <class V> void Fields(V& v) {
            v("priceType", priceType);
            v("price", price);
        }
    };

    std::vector<Price> prices;

    template <class V> void Fields(V& v) { v("prices", prices); }
};
