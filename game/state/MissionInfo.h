#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"
#include "game/state/MissionTargetInfo.h"

// One mission of the catalogue.
struct MissionInfo {
    // Template object holding the mission's props and triggers.
    std::shared_ptr<engine::Template> missionTemplate;
    std::string missionIcon;  // picture
    std::vector<MissionTargetInfo> targets;
    // Entry k: experience granted for reaching star k + 1.
    std::vector<float> rewards;

    template <class V> void Fields(V& v) {
        v("missionTemplate", missionTemplate);
        v("missionIcon", missionIcon);
        v("targets", targets);
        v("rewards", rewards);
    }
};
