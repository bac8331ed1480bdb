#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class HoldButton;
class Joystick;
class SceneObject;
}
namespace vehicle {
class MobileInputProvider;
}

// The HUD's touch driving controls, fed into the touch input provider every frame: gas, brake and
// handbrake pedals, and steering by the scheme of the ControlType setting (left/right buttons, an
// on-screen wheel, or tilting the device). The groups of the schemes not in use are hidden.
// The keyboard's camera key is C (the touch provider's right blinker moves to V).
class DriveControls : public engine::Behaviour {
    ENGINE_COMPONENT(DriveControls, engine::Behaviour)
public:
    engine::Ref<vehicle::MobileInputProvider> provider;
    engine::Ref<engine::HoldButton> gas;
    engine::Ref<engine::HoldButton> brake;
    engine::Ref<engine::HoldButton> handbrake;
    engine::Ref<engine::HoldButton> steerLeft;
    engine::Ref<engine::HoldButton> steerRight;
    engine::Ref<engine::Joystick> steeringWheel;
    // Shown for the button and wheel schemes.
    engine::Ref<engine::SceneObject> buttonsGroup;
    engine::Ref<engine::SceneObject> wheelGroup;

    // Takes the steering scheme from the ControlType setting (0 wheel, 1 buttons, 2 tilt).
    void SelectScheme();
    // The HUD's camera button: the next camera mode.
    void ChangeCamera();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::ListenerId listener_ = 0;
};
