#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

// One goal of a mission: keeps a value and answers a target; the mission turns value / target
// into the goal's fill. The base measures nothing (1 of 1).
class Mission;

class MissionListener : public engine::Behaviour {
    ENGINE_COMPONENT(MissionListener, engine::Behaviour)
public:
    // Raised by InvokeValueAdded with the listener and its new value.
    static inline engine::Event<MissionListener*, float> OnValueAdded;

    virtual float GetValue() { return 1; }
    virtual float GetTarget() { return 1; }
    virtual void SetValue(float) {}

protected:
    // The running mission of the scene's missions manager, or null.
    static Mission* CurrentMission();
    void InvokeValueAdded(float value) { OnValueAdded.Invoke(this, value); }
};
