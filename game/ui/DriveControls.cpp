/*
 * Copies the state of the touch widgets into the vehicle input provider on each update, while the
 * control setting decides how the car is steered. SelectScheme runs once in Awake and again on
 * each reselect request, and sets the provider's scheme and the two widget groups from the same
 * value. Update does not look at the scheme: it sends all the steering inputs each time.
 */
#include "game/ui/DriveControls.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Joystick.h"
#include "game/state/GameData.h"
#include "packages/carkit/CarKitInputManager.h"
#include "packages/vehicle/MobileInputProvider.h"

using engine::SceneObject;
using vehicle::MobileInputProvider;

ENGINE_REGISTER(DriveControls) {
    t.Field("provider", &DriveControls::provider);
    t.Field("gas", &DriveControls::gas);
    t.Field("brake", &DriveControls::brake);
    t.Field("handbrake", &DriveControls::handbrake);
    t.Field("steerLeft", &DriveControls::steerLeft);
    t.Field("steerRight", &DriveControls::steerRight);
    t.Field("steeringWheel", &DriveControls::steeringWheel);
    t.Field("buttonsGroup", &DriveControls::buttonsGroup);
    t.Field("wheelGroup", &DriveControls::wheelGroup);
    t.Method("SelectScheme", &DriveControls::SelectScheme);
    t.Method("ChangeCamera", &DriveControls::ChangeCamera);
}

void DriveControls::ChangeCamera() { carkit::CarKitInputManager::ChangeCamera(); }

void DriveControls::Awake() {
    carkit::CarKitInputManager::Get().changeCameraKey = "c";
    engine::Ref<DriveControls> self(this);
    // The event is static and can outlive this component, so the listener checks its Ref before
    // use and OnDestroy removes it by the id kept here.
    listener_ = GameData::inputReselectRequested.AddListener([self] {
        if (DriveControls* d = self.get()) d->SelectScheme();
    });
    SelectScheme();
}

void DriveControls::OnDestroy() { GameData::inputReselectRequested.RemoveListener(listener_); }

void DriveControls::SelectScheme() {
    MobileInputProvider* p = provider.get();
    const int type = GameData::ControlType();
    // Buttons is the fallback, so type 1 and an unexpected value such as 5 both end up here.
    auto scheme = MobileInputProvider::SteeringInputType::Buttons;
    if (type == 0) scheme = MobileInputProvider::SteeringInputType::SteeringWheel;
    else if (type == 2) scheme = MobileInputProvider::SteeringInputType::Accelerometer;
    // The groups below are switched even when there is no provider.
    if (p) p->steeringInputType = scheme;
    if (SceneObject* g = buttonsGroup.get()) g->SetActive(scheme == MobileInputProvider::SteeringInputType::Buttons);
    if (SceneObject* g = wheelGroup.get()) g->SetActive(scheme == MobileInputProvider::SteeringInputType::SteeringWheel);
}

void DriveControls::Update() {
    MobileInputProvider* p = provider.get();
    if (!p) return;
    p->SetThrottle(gas ? gas->value() : 0.0f);
    p->SetBrakes(brake ? brake->value() : 0.0f);
    p->SetHandbrake(handbrake ? handbrake->value() : 0.0f);
    // An inactive or disabled button counts as released, even if it still reports a press.
    p->SetSteerLeft(steerLeft && steerLeft->isActiveAndEnabled() && steerLeft->isPressed());
    p->SetSteerRight(steerRight && steerRight->isActiveAndEnabled() && steerRight->isPressed());
    p->SetSteeringWheel(steeringWheel && steeringWheel->isActiveAndEnabled() ? steeringWheel->horizontal() : 0.0f);
    p->SetTilt(engine::Input::acceleration().x);
}
