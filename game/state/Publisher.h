#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetCodec.h"
#include "game/state/PublishPreset.h"

// Holder of the active publishing preset, at resource path "Publisher".
class Publisher : public engine::Asset {
public:
    std::shared_ptr<PublishPreset> preset;

    template <class V> void Fields(V& v) { v("preset", preset); }
};
