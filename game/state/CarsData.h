#pragma once
#include <vector>

#include "engine/assets/Asset.h"
#include "game/state/CarInfo.h"

// The car list. The position in carInfos is the car index used everywhere: GameData::CurrentCar,
// the per-car preference keys and the price list.
class CarsData : public engine::Asset {
public:
    std::vector<CarInfo> carInfos;

    template <class V> void Fields(V& v) { v("carInfos", carInfos); }
};
