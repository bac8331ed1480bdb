#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

// The see-through body of the driven car: swaps the body's chosen materials for a glass-like
// one (each panel's GlassMaterial) so the node network and the dents inside show, and back.
class TransparencyManager : public engine::Behaviour {
    ENGINE_COMPONENT(TransparencyManager, engine::Behaviour)
public:
    // The scene's manager, set when created.
    static inline engine::Ref<TransparencyManager> Instance;

    bool isOn = false;
    // Raised with the new state after every switch.
    engine::Event<bool> IsOn;

    // Switches the mode on the car the camera looks at.
    void ToggleMode();
    // Leaves the mode when it is on (before the driven car changes).
    void TurnMeOff();

    void Awake() override;
    void OnDestroy() override;
};
