#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/lab/CrashRecorder.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
Rigidbody* Body(SceneObject& o, float mass, const Vector3& velocity) {
    auto* rb = o.AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(false);
    rb->SetVelocity(velocity);
    return rb;
}
} // namespace

using CrashRecorderTest = EngineFixture;

// The car's energy counts the bodies under it as they are at each step: one added, switched
// off, moved away or destroyed after the first step is counted (or not) from the next.
TEST_F(CrashRecorderTest, EnergyFollowsTheBodiesUnderTheCarAsTheTreeChanges) {
    SceneObject* car = SceneObject::Create("car");
    Body(*car, 2, {0, 0, 3});  // 9 J
    auto* recorder = car->AddComponent<CrashRecorder>();
    Frames(2);
    EXPECT_NEAR(recorder->energy, 9.0f, 1e-3f);

    SceneObject* part = SceneObject::Create("part", car->transform());
    Body(*part, 1, {0, 0, 4});  // 8 J
    Frames(1);
    EXPECT_NEAR(recorder->energy, 17.0f, 1e-3f);

    part->SetActive(false);
    Frames(1);
    EXPECT_NEAR(recorder->energy, 9.0f, 1e-3f);
    part->SetActive(true);
    Frames(1);
    EXPECT_NEAR(recorder->energy, 17.0f, 1e-3f);

    part->transform()->SetParent(nullptr, true);  // torn off: no longer the car's
    Frames(1);
    EXPECT_NEAR(recorder->energy, 9.0f, 1e-3f);
    part->transform()->SetParent(car->transform(), true);
    Frames(1);
    EXPECT_NEAR(recorder->energy, 17.0f, 1e-3f);

    SceneObject::Destroy(part);
    Frames(2);
    EXPECT_NEAR(recorder->energy, 9.0f, 1e-3f);
    EXPECT_NEAR(recorder->EnergyTaken(), 0.0f, 1e-3f);
}
