// The car kit's pieces the vehicle camera uses: the input manager's events, the player-collision
// report, the roadside and film rigs following the driven car.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/carkit/CarCollisionReporter.h"
#include "packages/carkit/CarKitInputManager.h"
#include "packages/carkit/CinematicCamera.h"
#include "packages/carkit/FixedCamera.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

using engine::SceneObject;
using engine::Vector3;

class KitCameras : public EngineFixture {
protected:
    // The active vehicle and the injected keys are static state, so both are cleared before the
    // engine goes down; otherwise the next test would start with them.
    void TearDown() override {
        vehicle::VehicleController::SetActive(nullptr);
        engine::Input::Reset();
        EngineFixture::TearDown();
    }
    // Builds a car-sized box centred on the given point. Without gravity it keeps its height with
    // no ground beneath it; at y 0.7 its underside is at 0.7 - 1.4 / 2 = 0.
    vehicle::VehicleController* Car(const Vector3& at) {
        SceneObject* o = SceneObject::Create("Car");
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.4f, 4.2f});
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        body->SetMass(1200);
        return o->AddComponent<vehicle::VehicleController>();
    }
};

TEST_F(KitCameras, KeysRaiseChangeCameraOnceAPressAndLookBackWhileHeld) {
    carkit::CarKitInputManager::Get();
    int changes = 0;
    std::vector<bool> looks;
    carkit::CarKitInputManager::OnChangeCamera.AddListener([&] { ++changes; }, this);
    carkit::CarKitInputManager::OnLookBack.AddListener([&](bool b) { looks.push_back(b); }, this);
    // The keys are looked up from the manager's own settings, so the test holds whichever keys are
    // bound.
    const engine::KeyCode change = engine::Input::KeyFromName(carkit::CarKitInputManager::Get().changeCameraKey);
    const engine::KeyCode back = engine::Input::KeyFromName(carkit::CarKitInputManager::Get().lookBackKey);
    // Three frames with the key down must give one change, not three.
    engine::Input::InjectKey(change, true);
    Frames(3);
    engine::Input::InjectKey(change, false);
    // Look-back reports its edges: a single true for the three held frames, then false in the
    // frame after release.
    engine::Input::InjectKey(back, true);
    Frames(3);
    engine::Input::InjectKey(back, false);
    Frames(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(looks, (std::vector<bool>{true, false}));
    // The direct call raises the event at once, with no key and no frame.
    carkit::CarKitInputManager::ChangeCamera();  // the on-screen button
    EXPECT_EQ(changes, 2);
    // The listeners refer to local variables, so they must go before the test returns. The owner
    // passed here is the one they were added with.
    carkit::CarKitInputManager::OnChangeCamera.RemoveListeners(this);
    carkit::CarKitInputManager::OnLookBack.RemoveListeners(this);
}

TEST_F(KitCameras, OnlyTheDrivenCarReportsItsHits) {
    vehicle::VehicleController* parked = Car({0, 0.7f, 0});
    // At 6 units apart the 1.8 wide boxes do not touch, so the hits come from the floor.
    vehicle::VehicleController* driven = Car({6, 0.7f, 0});
    parked->gameObject()->AddComponent<carkit::CarCollisionReporter>();
    driven->gameObject()->AddComponent<carkit::CarCollisionReporter>();
    // Switching its controller off is what makes this car the parked one; its reporter stays on.
    parked->SetEnabled(false);
    std::vector<vehicle::VehicleController*> hits;
    carkit::CarCollisionReporter::OnPlayerCollision.AddListener(
        [&](vehicle::VehicleController* c, const engine::Collision&) { hits.push_back(c); }, this);
    // Both cars drop onto a floor.
    SceneObject* floor = SceneObject::Create("Floor");
    floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    // The floor's top is at -0.2 + 0.5 = 0.3, which overlaps both cars' undersides at 0, so
    // contacts arise even without gravity.
    floor->transform()->SetPosition({0, -0.2f, 0});
    Frames(3);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(hits.empty());
    for (auto* c : hits) EXPECT_EQ(c, driven);
    carkit::CarCollisionReporter::OnPlayerCollision.RemoveListeners(this);
}

TEST_F(KitCameras, TheRoadsideRigWaitsAheadAndMovesOnWhenTheCarIsFarAndTheFilmRigCirclesIt) {
    vehicle::VehicleController* car = Car({0, 1, 0});
    car->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 20});
    auto* fixed = SceneObject::Create("Fixed")->AddComponent<carkit::FixedCamera>();
    // Tracking is allowed before ChangePosition is called, and the rig is placed by that call, so
    // its position can be read before any frame.
    fixed->canTrackNow = true;
    fixed->ChangePosition();
    const Vector3 first = fixed->transform()->position();
    EXPECT_GT(first.z, fixed->distance * 0.9f) << "ahead of the car";
    // The full distance exceeds the forward one because the rig also stands off the car's line.
    EXPECT_GT((first - car->transform()->position()).magnitude(), fixed->distance);
    Frames(10);
    EXPECT_EQ(fixed->transform()->position(), first) << "it stands still while the car comes";
    const Vector3 look = (car->transform()->position() - fixed->transform()->position()).normalized();
    EXPECT_GT(Vector3::Dot(fixed->transform()->forward(), look), 0.999f) << "watching the car";
    // The car is put far past the rig, and a single frame is enough for the rig to pick a new
    // place ahead.
    car->transform()->SetPosition({0, 1, 200});
    Frames(1);
    EXPECT_GT(fixed->transform()->position().z, 200) << "moved on ahead";

    auto* cine = SceneObject::Create("Cine")->AddComponent<carkit::CinematicCamera>();
    ASSERT_TRUE(cine->pivot);
    // Gives the rig time to settle on the car before its distance and aim are measured.
    Frames(30);
    const Vector3 eye = cine->pivot->transform()->position();
    const Vector3 toCar = (car->transform()->position() - eye).normalized();
    // The eye is back by distance and up by height, so the straight line to the car is their
    // hypotenuse: 3 and 4 would give 5. The half unit allows for lag behind the car.
    EXPECT_NEAR((car->transform()->position() - eye).magnitude(), std::hypot(cine->distance, cine->height), 0.5f);
    EXPECT_GT(Vector3::Dot(cine->pivot->transform()->forward(), toCar), 0.999f);
    EXPECT_GE(cine->targetFOV, 25);
    EXPECT_LE(cine->targetFOV, 35);
}
