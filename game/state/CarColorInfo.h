#pragma once
#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "game/state/Info.h"

// One paint colour: a data asset under the resource folder "CarColors". Its position in
// GameData::carColorInfos (the folder in path order) is the colour index.
class CarColorInfo : public engine::Asset, public Info {
public:
    engine::Color color = engine::Color::white();

    template <class V> void Fields(V& v) {
        Info::Fields(v);
        v("color", color);
    }
};
