#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One tile of the mission list: the mission's picture, name and best medal.
class MissionToSelect : public engine::Behaviour {
    ENGINE_COMPONENT(MissionToSelect, engine::Behaviour)
public:
    int index = 0;              // mission index
    std::string sceneName;      // map the mission plays on
    engine::Ref<engine::Image> portrait;
    engine::Ref<engine::Text> myName;
    engine::Ref<engine::Image> rewardIcon;  // best medal, shown once a star was earned
    int stars = 0;              // best stars stored

    // Selects this tile in the mission list.
    void SelectMe();
};
