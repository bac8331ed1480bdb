/*
 * Switches an indicator object on and off from the engine events of one car at a time. Update
 * compares the viewed car with the one listened to and moves both listeners over when they differ.
 */
#include "game/vehicle_parts/CheckIsEngine.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/vehicle_parts/ViewedVehicle.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(CheckIsEngine) {
    t.Field("on", &CheckIsEngine::on);
    t.Field("car", &CheckIsEngine::car);
}

void CheckIsEngine::Start() {
    if (vehicle::VehicleController* active = vehicle::VehicleController::Active()) Listen(active);
}

void CheckIsEngine::Update() {
    vehicle::VehicleController* viewed = ViewedVehicle();
    // With no viewed car the present listeners stay.
    if (viewed && viewed != car.get()) {
        Forget();
        Listen(viewed);
    }
}

void CheckIsEngine::OnDestroy() { Forget(); }

void CheckIsEngine::Listen(vehicle::VehicleController* next) {
    car = next;
    // The listeners hold a Ref because the car's events may fire after this component is gone.
    engine::Ref<CheckIsEngine> self(this);
    started_ = next->powertrain.engine.onStart.AddListener([self] {
        if (self && self->on) self->on->SetActive(true);
    });
    stopped_ = next->powertrain.engine.onStop.AddListener([self] {
        if (self && self->on) self->on->SetActive(false);
    });
}

void CheckIsEngine::Forget() {
    // The ids belong to this car's events, so they must be removed before Listen overwrites them.
    if (vehicle::VehicleController* old = car.get()) {
        old->powertrain.engine.onStart.RemoveListener(started_);
        old->powertrain.engine.onStop.RemoveListener(stopped_);
    }
    car.Reset();
}
