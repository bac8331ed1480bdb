/*
 * Watches the local position of the wheel's parent and, after enough consecutive steps beyond
 * minCrashDistance, splits the wheel in two. The tyre object gets a body and drops into the world,
 * while the controller stays on the car, damaged and disabled, with an empty object as its visual.
 * A routine hides the tyre later, and a traffic car that loses a wheel is killed.
 */
#include "game/vehicle_parts/DetachableWheel.h"

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle_parts/LooseCollider.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"
#include "packages/vehicle/WheelController.h"

ENGINE_REGISTER(DetachableWheel) {
    t.Field("detached", &DetachableWheel::detached);
    t.Field("col", &DetachableWheel::col);
    t.Field("visual", &DetachableWheel::visual);
    t.Field("minCrashDistance", &DetachableWheel::minCrashDistance);
    t.Field("framesOfDetauch", &DetachableWheel::framesOfDetauch);
    t.Field("cachedPos", &DetachableWheel::cachedPos);
}

void DetachableWheel::Start() {
    if (const engine::Transform* p = transform()->parent()) cachedPos = p->localPosition();
    // Its pivot stands still while the car sleeps parked (see DetachablePart::Start).
    if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) car->PauseWhileParked(this);
}

// With the default 0.4 m the limit is 0.16, so a parent pushed 0.5 m (0.25) counts; the third such
// step in a row tears the wheel off, and one step inside the limit resets the count.
void DetachableWheel::FixedUpdate() {
    if (detached) return;
    const engine::Transform* p = transform()->parent();
    if (!p) return;
    if ((p->localPosition() - cachedPos).sqrMagnitude() > minCrashDistance * minCrashDistance) {
        if (++framesOfDetauch >= kStepsToAct) DetachMe();
    } else {
        framesOfDetauch = 0;
    }
}

void DetachableWheel::DetachMe() {
    if (detached) return;
    auto* wheel = GetComponent<vehicle::WheelController>();
    if (wheel) {
        visual = wheel->visual;
        wheel->visual = engine::SceneObject::Create("Visual", transform());
        wheel->SetDamage(1);
        wheel->motionVectors = false;
    }
    const int sphere = engine::LayerMask::NameToLayer("Sphere");
    engine::SceneObject* tyre = visual.get();
    if (tyre) tyre->layer = sphere;
    if (tyre) {
        // A tyre that already has a body keeps its mass. The body is there before Activate below,
        // which compares attached bodies.
        if (!tyre->GetComponent<engine::Rigidbody>()) tyre->AddComponent<engine::Rigidbody>()->SetMass(kLooseMass);
        tyre->transform()->SetParent(nullptr, true);
    }
    if (engine::SceneObject* c = col.get()) {
        c->layer = sphere;
        LooseCollider::Activate(*c);
    }
    // Set before KillCar, so a call that led back here would return at once.
    detached = true;
    StartRoutine(HideTyre());
    if (wheel) {
        wheel->SetEnabled(false);
        // The part of the wheel that does not turn stays on the car, so it is hidden here rather
        // than dropped.
        if (engine::SceneObject* still = wheel->nonRotatingVisual.get()) {
            still->SetActive(false);
            still->transform()->SetLocalScale({0, 0, 0});
        } else {
            engine::Log::Error("Please set nonrotating visuals!");
        }
    }
    if (auto* traffic = GetComponentInParent<traffic::TrafficVehicle>(true)) traffic->KillCar();
}

engine::Routine DetachableWheel::HideTyre() {
    co_await engine::WaitForSeconds(kHideDelay);
    if (engine::SceneObject* tyre = visual.get()) tyre->SetActive(false);
}
