// Doors that swing in real time, the physics switch-on, see-through glass and pop-up covers.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle_parts/FrontLightBlink.h"
#include "game/vehicle_parts/GlassMaterial.h"
#include "game/vehicle_parts/OpenablePart.h"
#include "game/vehicle_parts/PhysicsEnabler.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

using engine::SceneObject;
using engine::Vector3;

namespace {
class Doors : public EngineFixture {};
float Yaw(const SceneObject* o) { return o->transform()->localEulerAngles().y; }
} // namespace

TEST_F(Doors, ADoorEasesOpenInRealTimeAndClosesFromWhereItIs) {
    SceneObject* door = SceneObject::Create("DoorL");
    auto* d = door->AddComponent<OpenablePart>();
    d->rotStart = {0, 0, 0};
    d->rotFinish = {0, 300, 0};  // -60: it turns the short way
    engine::Time::SetTimeScale(0);  // paused: the door still moves
    d->OpenMe();
    Frames(10);
    // The turn runs from 0 (also read as 360) down to 300, so a yaw strictly between 300.5 and
    // 359.5 means the door has left its start and not yet arrived. A turn the long way round would
    // pass through small angles such as 100 and fail the lower bound.
    const float partWay = Yaw(door);
    EXPECT_GT(partWay, 300.5f);
    EXPECT_LT(partWay, 359.5f);
    Frames(50);
    EXPECT_NEAR(Yaw(door), 300, 1.0f);
    // Told to close, then to open again within the second: each turn starts where the last left it.
    d->CloseMe();
    Frames(5);
    const float closing = Yaw(door);
    // Five frames of closing must already have lifted the yaw off 300.
    EXPECT_GT(closing, 300.5f);
    d->OpenMe();
    Frames(1);
    // One frame after reopening, the yaw may not exceed where closing had brought it. A turn
    // restarted from rotStart would read close to 360 here, and one that jumped to its end would
    // read 300.
    EXPECT_LT(Yaw(door), closing + 0.01f);
    EXPECT_GT(Yaw(door), 300.0f);
    d->ResetMe();
    // Checked with no frame in between, so the reset has to take effect inside the call. The 20
    // frames after it would reveal a reopening turn that was still running.
    EXPECT_NEAR(Yaw(door), 0, 1e-3f);
    Frames(20);
    EXPECT_NEAR(Yaw(door), 0, 1e-3f) << "the turn was stopped";
    // The time scale is set through a static call, so it is put back for whatever runs next. The
    // checks above are EXPECTs, which do not leave the test early and skip this line.
    engine::Time::SetTimeScale(1);
}

TEST_F(Doors, PhysicsComesOnAtOnceOrLaterForTraffic) {
    auto make = [](bool traffic) {
        SceneObject* car = SceneObject::Create("Car");
        // The car stays inactive until the physics object is assigned, so the enabler does not
        // wake with an empty field. The traffic component also goes on first, ready to be found at
        // that moment.
        car->SetActive(false);
        if (traffic) car->AddComponent<traffic::TrafficVehicle>();
        SceneObject* physics = SceneObject::Create("Physics", car->transform());
        physics->SetActive(false);
        car->AddComponent<PhysicsEnabler>()->physics = physics;
        car->SetActive(true);
        return physics;
    };
    SceneObject* own = make(false);
    SceneObject* traffic = make(true);
    // No frame has run yet: activating the car was enough for the plain one. The traffic car is
    // still off after 5 frames and on by the tenth.
    EXPECT_TRUE(own->activeSelf());
    EXPECT_FALSE(traffic->activeSelf());
    Frames(5);
    EXPECT_FALSE(traffic->activeSelf());
    Frames(5);
    EXPECT_TRUE(traffic->activeSelf());
    // Once only, and a missing object is reported.
    auto* enabler = own->transform()->parent()->gameObject()->GetComponent<PhysicsEnabler>();
    // Switched off by hand, so a second enabling that did any work would show as the object coming
    // back on.
    own->SetActive(false);
    enabler->EnablePhysics();
    EXPECT_FALSE(own->activeSelf());
    engine::LogCapture log;
    SceneObject::Create("Bare")->AddComponent<PhysicsEnabler>();
    EXPECT_TRUE(log.Contains("no physics object", engine::LogLevel::Error));
}

TEST_F(Doors, GlassAndUnGlassSwapTheChosenSlots) {
    auto* r = SceneObject::Create("Body")->AddComponent<engine::MeshRenderer>();
    auto paint = std::make_shared<engine::Material>("Crumple/CarPaint");
    auto lit = std::make_shared<engine::Material>("Crumple/Lit");
    // Same shader as lit but a separate instance. The checks compare pointers, so restoring the
    // wrong one of the two would be noticed.
    auto trim = std::make_shared<engine::Material>("Crumple/Lit");
    r->SetSharedMaterials({paint, lit, trim});
    auto* g = r->gameObject()->AddComponent<GlassMaterial>();
    g->myRenderer = r;
    g->indexes = {0, 2, 7};  // a slot out of range is skipped
    g->glassMaterial = std::make_shared<engine::Material>("Crumple/Glass");
    g->ToggleMode(true);
    EXPECT_TRUE(g->isOn);
    EXPECT_EQ(r->sharedMaterials()[0], g->glassMaterial);
    EXPECT_EQ(r->sharedMaterials()[1], lit);
    EXPECT_EQ(r->sharedMaterials()[2], g->glassMaterial);
    g->ToggleMode(false);
    EXPECT_EQ(r->sharedMaterials()[0], paint);
    EXPECT_EQ(r->sharedMaterials()[2], trim);
}

TEST_F(Doors, PopUpCoversFollowTheHighBeams) {
    SceneObject* car = SceneObject::Create("Car");
    car->SetActive(false);
    auto* vc = car->AddComponent<vehicle::VehicleController>();
    // The cover is handed no controller. It merely sits under the car that has one, and must still
    // react to that car's lights.
    SceneObject* cover = SceneObject::Create("Cover", car->transform());
    auto* blink = cover->AddComponent<FrontLightBlink>();
    blink->openedAngle = {-70, 0, 0};
    car->SetActive(true);
    Frames(2);
    vc->lightsManager.SetHighBeams(true);
    Frames(60);
    EXPECT_TRUE(blink->isOpening);
    // An angle of -70 reads back as 290, since 360 - 70 = 290.
    EXPECT_NEAR(cover->transform()->localEulerAngles().x, 290, 0.5f);
    vc->lightsManager.SetHighBeams(false);
    Frames(60);
    EXPECT_FALSE(blink->isOpening);
    // DeltaAngle is needed because a cover resting a hair below zero reads as, say, 359.8. That is
    // 0.2 degrees off, but a plain comparison with 0 would call it 359.8.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(cover->transform()->localEulerAngles().x, 0), 0, 0.5f);
}
