#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// A help popup the player can switch off for good (stored 1 or 0 under `prefsKey`).
class HelpPopup : public engine::Behaviour {
    ENGINE_COMPONENT(HelpPopup, engine::Behaviour)
public:
    bool isNeedHelp = true;
    engine::Ref<engine::SceneObject> toggle;  // shown while help is off
    std::string prefsKey = "NeedHelp";

    void Awake() override;
    void Open();
    void Close();
    void SwitchNeedHelp();
};
