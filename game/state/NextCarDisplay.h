#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The progress-to-next-car widget: the next ladder car's picture, the experience earned on its
// rung ("cur/need") and bar, and how many cars are unlocked. Every reference is optional.
class NextCarDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(NextCarDisplay, engine::Behaviour)
public:
    engine::Ref<engine::Image> fill;          // progress bar; its parent hides once all cars are unlocked
    engine::Ref<engine::Image> car;           // the next car's picture
    engine::Ref<engine::Text> unlockedCars;   // "<unlocked>/<cars>"
    engine::Ref<engine::SceneObject> lockIcon;
    engine::Ref<engine::Text> xpText;         // "<cur>/<need>" of the rung
    engine::Ref<engine::SceneObject> txtUnlock;  // caption above the next car
    bool inited = false;                      // set by the first refresh

    // Refreshes the widget once it has had its first refresh.
    void UpdateMe();
    // Reads the experience manager and redraws every present reference; sets inited.
    void Refresh();

    void Start() override;
    void OnEnable() override;
};
