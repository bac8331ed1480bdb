#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One entry of the spawn point screen: a point of one map, its icon, name and the collectables
// found in its area.
class SpawnToSelect : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnToSelect, engine::Behaviour)
public:
    int index = 0;  // the point's index within its map
    std::string sceneName;
    engine::Ref<engine::Image> portrait;
    engine::Ref<engine::Text> myName;
    engine::Ref<engine::Text> collected;

    void SelectMe();
};
