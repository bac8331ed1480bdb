#pragma once
#include "engine/core/Ref.h"
#include "packages/services/ButtonAds.h"

namespace engine {
class SceneObject;
}

// The wrecked-car popup: repair now, repair for a rewarded video, restart, or close and leave the
// wreck where it is. Repair puts a fresh copy of the car at its respawn point.
class BrokenPopup : public services::ButtonAds {
    ENGINE_COMPONENT(BrokenPopup, services::ButtonAds)
public:
    engine::Ref<engine::SceneObject> buttonAds;
    engine::Ref<engine::SceneObject> buttonRepairNow;

    BrokenPopup();
    void ButtonRepair();
    void RepairNow();
    void ButtonRestart();
    void ButtonClose();

protected:
    void ActionOnEnable() override;
    void RewardedAction() override;

private:
    void Repair();
};
