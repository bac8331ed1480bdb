/*
 * Holds two templates that may be null; GamemodeSelector checks each before instantiating it under
 * the matching group and logs a missing one.
 */
#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"

// The two canvas templates of a build.
class GuiData : public engine::Asset {
public:
    std::shared_ptr<engine::Template> menuGui;
    std::shared_ptr<engine::Template> playmodeGui;

    template <class V> void Fields(V& v) {
        v("menuGui", menuGui);
        v("playmodeGui", playmodeGui);
    }
};
