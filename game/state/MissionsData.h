#pragma once
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "game/state/MissionInfo.h"

// The mission list; the position in missions is the mission index ("Mission<i>_Stars",
// SessionData::currentMission).
class MissionsData : public engine::Asset {
public:
    std::vector<std::string> rewardIcons;  // pictures, one per medal
    std::vector<MissionInfo> missions;

    template <class V> void Fields(V& v) {
        v("rewardIcons", rewardIcons);
        v("missions", missions);
    }
};
