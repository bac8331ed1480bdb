#pragma once
#include <algorithm>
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

    // Experience paid for finishing with `stars` when `storedStars` were won before: the tiers
    // from storedStars + 1 up to stars add up (0 when stars does not beat storedStars).
    float RewardFor(int storedStars, int stars) const {
        float sum = 0;
        for (int k = std::max(storedStars, 0); k < stars && k < static_cast<int>(rewards.size()); ++k)
            sum += rewards[static_cast<std::size_t>(k)];
        return sum;
    }

    template <class V> void Fields(V& v) {
        v("missionTemplate", missionTemplate);
        v("missionIcon", missionIcon);
        v("targets", targets);
        v("rewards", rewards);
    }
};
