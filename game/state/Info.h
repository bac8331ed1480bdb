#pragma once
#include <string>

#include "game/state/PriceType.h"

// Fields shared by the car and paint colour catalogues. Pictures are resource paths of images.
// The unlock rule of a car comes from the price list, not from isFree/priceType/price here.
struct Info {
    std::string shopIcon;         // picture in lists, popups and the loading screen
    std::string descriptionName;  // display name, shown verbatim
    bool isFree = false;
    bool isUnlocked = false;
    PriceType priceType = PriceType::Coins;
    int price = 0;
    int priceAds = 1;
    std::string analythicName;
    std::string prefsName;

    template <class V> void Fields(V& v) {
        v("shopIcon", shopIcon);
        v("descriptionName", descriptionName);
        v("isFree", isFree);
        v("isUnlocked", isUnlocked);
        v("priceType", priceType);
        v("price", price);
        v("priceAds", priceAds);
        v("analythicName", analythicName);
        v("prefsName", prefsName);
    }
};
