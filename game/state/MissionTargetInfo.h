#pragma once
#include <memory>
#include <string>

#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"

// One goal of a mission. The listener's own target counts in play; the catalogue's target and unit
// are what the mission list tells the player to aim for.
struct MissionTargetInfo {
    // Template object of the goal listener that measures progress.
    std::shared_ptr<engine::Template> listener;
    std::string description = "description";
    // Localization word key of the goal's text.
    std::string wordID;
    float target = 0;
    std::string targetFormat = "0.0";
    // Localization word key of the target's unit ("unit_m"); empty for a plain count.
    std::string unit;

    template <class V> void Fields(V& v) {
        v("listener", listener);
        v("description", description);
        v("wordID", wordID);
        v("target", target);
        v("targetFormat", targetFormat);
        v("unit", unit);
    }
};
