/*
 * Drives the vehicle camera rig through its views and checks where it stands, where it looks and
 * how wide it sees. The fixture builds the rig anew for each test; most tests hand it a vehicle
 * with SetTarget, advance frames and then read the rig's transform or public fields. Floating box
 * bodies serve where only size, speed or heading matters, and a catalogue car on a ground box
 * where wheels must touch. The active player camera is static state in the kit's scene manager, so
 * it is cleared after each test.
 */
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/StateFixture.h"
#include "packages/carkit/CarKitSceneManager.h"
#include "packages/carkit/CinematicCamera.h"
#include "packages/carkit/FixedCamera.h"
#include "packages/carkit/HoodCamera.h"
#include "packages/carkit/WheelCamera.h"
#include "packages/vehicle/VehicleController.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// The vehicle camera rig (root, "Pivot", "Camera") and stand-in vehicles: a body of a given size
// floating without gravity, or a catalogue car on a ground box.
class CameraRig : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        SceneObject* root = SceneObject::Create("VehicleCamera");
        SceneObject* pivot = SceneObject::Create("Pivot", root->transform());
        camera = SceneObject::Create("Camera", pivot->transform())->AddComponent<engine::Camera>();
        rig = root->AddComponent<VehicleCamera>();
    }
    // The scene manager's camera is set through a static call and could outlast this test's scene,
    // so it is cleared before the base fixture tears down.
    void TearDown() override {
        carkit::CarKitSceneManager::SetActivePlayerCamera(nullptr);
        StateFixture::TearDown();
    }
    // A 1.2 t box body of half-extent `size` along its length, without gravity.
    vehicle::VehicleController* Body(float size, const Vector3& at = {}) {
        SceneObject* o = SceneObject::Create("Body");
        o->transform()->SetPosition(at);
        // Body(2) is 2 wide, 1.2 high and 4 long, reaching from z -2 to 2 about its centre; SizeOf
        // gives back the same half-length.
        o->AddComponent<engine::BoxCollider>()->SetSize({size, size * 0.6f, size * 2});
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        body->SetMass(1200);
        return o->AddComponent<vehicle::VehicleController>();
    }
    vehicle::VehicleController* Car(const Vector3& at, float yaw) {
        SceneObject* ground = SceneObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({300, 1, 300});
        SceneObject* car = SceneObject::Instantiate(*GameData::LoadCarTemplate(0), at, Quaternion::Euler(0, yaw, 0));
        return car->GetComponent<vehicle::VehicleController>();
    }
    static engine::Collision Hit(const Vector3& normal, const Vector3& relativeVelocity) {
        engine::Collision c;
        engine::ContactPoint p;
        p.normal = normal;
        c.contacts.push_back(p);
        c.relativeVelocity = relativeVelocity;
        return c;
    }
    // Horizontal direction the rig looks along, as a yaw in degrees.
    float RigYaw() const {
        // Facing +z gives 0, +x gives 90 and -z gives 180 or -180, so a rearward view has to be
        // compared by its absolute value.
        const Vector3 f = rig->transform()->forward();
        return std::atan2(f.x, f.z) * 180 / 3.14159265f;
    }

    engine::Camera* camera = nullptr;
    VehicleCamera* rig = nullptr;
};

TEST_F(CameraRig, TheModeCycleSkipsWhatTheCarAndSceneDoNotOfferAndAlwaysComesBackToTheChase) {
    struct Case {
        bool hood, wheel, fixed, cinematic, top;
        std::vector<CameraMode> presses;
    } cases[] = {
        {false, false, false, false, false, {CameraMode::TPS, CameraMode::TPS}},
        {true, false, true, false, false, {CameraMode::FPS, CameraMode::FIXED, CameraMode::TPS}},
        {true, true, true, true, true,
         {CameraMode::FPS, CameraMode::WHEEL, CameraMode::FIXED, CameraMode::CINEMATIC, CameraMode::TOP, CameraMode::TPS}},
    };
    for (const Case& c : cases) {
        vehicle::VehicleController* v = Body(2);
        if (c.hood) SceneObject::Create("Hood", v->transform())->AddComponent<carkit::HoodCamera>();
        if (c.wheel) SceneObject::Create("Wheel", v->transform())->AddComponent<carkit::WheelCamera>();
        engine::Ref<SceneObject> fixed, cine;
        if (c.fixed) fixed = SceneObject::Create("Fixed")->AddComponent<carkit::FixedCamera>()->gameObject();
        if (c.cinematic) cine = SceneObject::Create("Cine")->AddComponent<carkit::CinematicCamera>()->gameObject();
        rig->useTopCameraMode = c.top;
        rig->SetTarget(v);
        rig->ResetCameraToTps();
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            // With only a hood mount and a fixed camera the presses give FPS, FIXED, TPS: WHEEL,
            // CINEMATIC and TOP are passed over without using up a press. With nothing on offer a
            // press lands on TPS again.
            rig->ChangeCamera();
            EXPECT_EQ(rig->cameraMode, c.presses[i]) << "press " << i;
            Frames(1);
        }
        EXPECT_EQ(rig->cameraSwitchCount, 0);
        if (c.hood) {
            // A leftover count of 3 shows that the reset clears the counter and not just the mode,
            // so the next press starts the cycle from its beginning.
            rig->cameraSwitchCount = 3;
            rig->ResetCameraToTps();
            EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
            EXPECT_EQ(rig->cameraSwitchCount, 0);
            rig->ChangeCamera();
            EXPECT_EQ(rig->cameraMode, CameraMode::FPS) << "the hood view comes first after a reset";
            Frames(1);
            EXPECT_EQ(rig->transform()->parent(), rig->GetHood()->transform()) << "the hood view rides on its mount";
            // The rig is now a child of a mount on the car, so it has to be detached before the
            // car is destroyed below.
            rig->ResetCameraToTps();
            Frames(1);
            EXPECT_EQ(rig->transform()->parent(), nullptr);
        }
        if (fixed) SceneObject::DestroyImmediate(fixed.get());
        if (cine) SceneObject::DestroyImmediate(cine.get());
        SceneObject::DestroyImmediate(v->gameObject());
    }
}

TEST_F(CameraRig, HitsShakeTheChaseViewFromFiveMetresPerSecondAcrossTheRigOnly) {
    rig->SetTarget(Body(2));
    struct Case {
        Vector3 normal, velocity;
        bool shakes;
    } cases[] = {
        {{1, 0, 0}, {-4.9f, 0, 0}, false},
        {{1, 0, 0}, {-5.0f, 0, 0}, true},
        {{0, 1, 0}, {0, -20, 0}, false},  // straight along the rig's up
        {{1, 0, 0}, {0, 0, 30}, false},   // sliding along the wall
    };
    for (const Case& c : cases) {
        // Without this the offset from the second case could still be set when the two cases after
        // it expect none.
        rig->UpdateHood();  // fresh per-mode state
        rig->Collision(Hit(c.normal, c.velocity));
        EXPECT_EQ(rig->collisionPos != Vector3::zero(), c.shakes) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
    }
    rig->UpdateHood();
    rig->ChangeCamera(static_cast<int>(CameraMode::FIXED));
    rig->Collision(Hit({1, 0, 0}, {-20, 0, 0}));
    EXPECT_EQ(rig->collisionPos, Vector3::zero()) << "only the chase view shakes";
}

TEST_F(CameraRig, FieldOfViewFollowsSpeedInTheChaseAndCarSizeInTheGarageWithinLimits) {
    // The points fit 40 + 20 * |km/h| / 150, held at 60: 75 gives 50, 300 stays at 60, and
    // reversing at 75 counts like driving forward.
    const std::pair<float, float> chase[] = {{0, 40}, {75, 50}, {150, 60}, {300, 60}, {-75, 50}};
    for (auto [kmh, fov] : chase) EXPECT_FLOAT_EQ(rig->ChaseFieldOfView(kmh), fov) << kmh;
    // Between the limits these points rise by 10 degrees per metre of size: 2 gives 45 and 3.5
    // gives 45 + 15 = 60.
    const std::pair<float, float> garage[] = {{2, 45}, {3.5f, 60}, {10, VehicleCamera::kGarageMaxFOV}, {0.2f, VehicleCamera::kGarageMinFOV}};
    for (auto [size, fov] : garage) EXPECT_NEAR(VehicleCamera::GarageFieldOfView(size), fov, 1e-3f) << size;

    // The garage view measures the car once it stands in the scene.
    rig->SetTarget(Body(1.5f));
    rig->ChangeCamera(static_cast<int>(CameraMode::GARAGE));
    Frames(4);
    EXPECT_NEAR(rig->targetFieldOfView, VehicleCamera::GarageFieldOfView(VehicleCamera::SizeOf(*rig->cameraTarget.playerVehicle->gameObject())), 1e-3f);
    EXPECT_NEAR(VehicleCamera::SizeOf(*rig->cameraTarget.playerVehicle->gameObject()), 1.5f, 1e-3f);
}

TEST_F(CameraRig, AQuickSwitchToASmallerCarFitsTheDistanceToItWithoutJumpingBack) {
    vehicle::VehicleController* big = Body(3);
    vehicle::VehicleController* small = Body(1, {20, 0, 0});
    rig->SetTarget(big);
    Frames(25, 0.02);  // half a second of the big car's fit
    rig->SetTarget(small);
    float last = rig->TPSDistance;
    for (int f = 0; f < 200; ++f) {
        Frames(1, 0.02);
        // At size * 2.8 the big car wants 8.4 and the small one 2.8, so a step outward would mean
        // the first fit is still at work.
        EXPECT_LE(rig->TPSDistance, last + 1e-4f) << "frame " << f << ": pulled back toward the earlier car";
        last = rig->TPSDistance;
    }
    EXPECT_FLOAT_EQ(rig->TPSDistance, 1 * 2.8f);
    EXPECT_FLOAT_EQ(rig->TPSHeight, 1 * 0.65f);
}

TEST_F(CameraRig, AnnouncesItselfToTheKitsSceneManagerWhenEnabled) {
    rig->SetEnabled(false);
    // Clearing the entry while the rig is disabled leaves enabling it as the only step here that
    // can set it.
    carkit::CarKitSceneManager::SetActivePlayerCamera(nullptr);
    rig->SetEnabled(true);
    EXPECT_EQ(carkit::CarKitSceneManager::activePlayerCamera(), rig->gameObject());
}

TEST_F(CameraRig, DragOrbitsFromThePresentViewAndResetsOnlyWhenDrivingAfterTwoSeconds) {
    vehicle::VehicleController* v = Body(2);
    rig->SetTarget(v);
    Frames(5);
    const float yaw = rig->transform()->eulerAngles().y;
    rig->OnDrag(0.1f, 0);
    // orbitX is compared within -180 to 180 while Euler angles run to 360, so a yaw of 350 counts
    // as -10. The drag of 0.1 then adds 1 degree, giving -9.
    EXPECT_NEAR(rig->orbitX, (yaw > 180 ? yaw - 360 : yaw) + 1, 1e-3f);
    rig->OnDrag(0, -10);
    EXPECT_FLOAT_EQ(rig->orbitY, rig->maxOrbitY);

    rig->orbitReset = true;
    v->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 5});  // 18 km/h: too slow
    // Three seconds, past the two-second wait, so the low speed alone holds the reset back.
    Frames(150);
    EXPECT_NE(rig->orbitX, 0);
    v->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 10});  // 36 km/h
    // A new drag starts the wait again: after 50 frames 1 s has passed, after 60 more 2.2 s.
    rig->OnDrag(0.1f, 0);
    Frames(50);  // one second: too soon
    EXPECT_NE(rig->orbitX, 0);
    Frames(60);
    EXPECT_EQ(rig->orbitX, 0);
    EXPECT_EQ(rig->orbitY, 0);
}

TEST_F(CameraRig, TheChaseViewPullsInFrontOfAWallBehindTheCar) {
    rig->TPSAutoFocus = false;
    rig->SetTarget(Body(2));
    Frames(10);
    EXPECT_LT(rig->transform()->position().z, -4) << "behind the car";
    // The wall fills z -3.25 to -2.75, between the car's rear at -2 and the camera beyond -4. The
    // camera must come in past the near face, with 1 cm allowed.
    SceneObject* wall = SceneObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, -3});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 20, 0.5f});
    Frames(2);
    EXPECT_GT(rig->transform()->position().z, -2.76f) << "in front of the wall";
    EXPECT_LT(rig->transform()->position().z, 0);
}

TEST_F(CameraRig, InTheAirTheChaseHeadingHoldsWhileTheCarSpins) {
    vehicle::VehicleController* v = Body(2);  // no wheels: never on the ground
    rig->SetTarget(v);
    Frames(60);  // past the first second of play
    const float before = RigYaw();
    v->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(30);
    EXPECT_NEAR(RigYaw(), before, 0.5f);
}

TEST_F(CameraRig, ReversingSwingsTheChaseToTheFrontAndLookingBackTurnsItAround) {
    vehicle::VehicleController* car = Car({0, 0.9f, 0}, 0);
    rig->SetTarget(car);
    Frames(50);  // the car settles on its wheels
    // In the air the heading holds, so without ground contact the swing tested below could not be
    // expected.
    ASSERT_TRUE(car->IsGrounded());
    EXPECT_NEAR(RigYaw(), 0, 5) << "looking along the car";
    auto* body = car->GetComponent<engine::Rigidbody>();
    auto reverse = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            // The velocity is set again before each frame so that tyres and ground cannot slow the
            // car down; 8 m/s backward is 28.8 km/h.
            body->SetVelocity(car->transform()->forward() * -8.0f);
            Frames(1);
        }
    };
    reverse(60);
    EXPECT_NEAR(std::fabs(RigYaw()), 180, 10) << "looking back along the way the car goes";
    EXPECT_GT(rig->transform()->position().z, car->transform()->position().z);
    rig->lookBackNow = true;
    reverse(60);
    EXPECT_NEAR(RigYaw(), 0, 10);
}
