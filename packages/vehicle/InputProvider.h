#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace vehicle {

// A source of driving input in the scene (keyboard, gamepad, the touch HUD...). Every enabled
// provider is heard; vehicles combine them (the strongest axis wins, requests add up).
class InputProvider : public engine::Behaviour {
    ENGINE_COMPONENT(InputProvider, engine::Behaviour)
public:
    // Axes in the ranges of InputStates; 0 when this source has nothing to say.
    virtual float Throttle() const { return 0; }
    virtual float Brakes() const { return 0; }
    virtual float Steering() const { return 0; }
    virtual float Handbrake() const { return 0; }
    virtual float Clutch() const { return 0; }
    // One-shot requests, each true in one frame per press.
    virtual bool ShiftUp() const { return false; }
    virtual bool ShiftDown() const { return false; }
    virtual bool EngineStartStop() const { return false; }
    virtual bool LowBeamLights() const { return false; }
    virtual bool HighBeamLights() const { return false; }
    virtual bool LeftBlinker() const { return false; }
    virtual bool RightBlinker() const { return false; }
    virtual bool HazardLights() const { return false; }
    virtual bool Horn() const { return false; }
    // Walking input of the on-foot player, x right, y forward, each in [-1, 1].
    virtual engine::Vector2 CharacterMovement() const { return {}; }

    // Called once per frame, after every vehicle has read the frame's requests.
    virtual void EndFrame() {}

    // The enabled providers, in the order they were enabled.
    static std::vector<InputProvider*> Active();
    // Walking input of all providers together, each axis the strongest one, within [-1, 1].
    static engine::Vector2 CombinedCharacterMovement();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { EndFrame(); }
};

} // namespace vehicle
