#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// Tabs with on and off buttons: one tab shows at a time.
class TabSwitcher : public engine::Behaviour {
    ENGINE_COMPONENT(TabSwitcher, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::SceneObject>> buttons, btnsOn, btnsOff, tabs;
    int currentTab = 0;

    void Awake() override;
    void SelectTab(int i);
};
