#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

// The car-unlocked popup: announces a car the experience just reached (play pauses under it) and
// offers to drive it at once.
class UnlockedPopup : public engine::Behaviour {
    ENGINE_COMPONENT(UnlockedPopup, engine::Behaviour)
public:
    engine::Ref<engine::Image> car;  // the car's picture
    int curCar = 0;                  // index of the car announced

    // Pauses play (without the pause popup) and shows car index.
    void OpenMe(int index);
    // Through the action gate: hides the popup and resumes.
    void ButtonBack();
    // Through the action gate: counts the unlock, makes the car current and restarts the map with it.
    void ButtonTryItNow();
};
