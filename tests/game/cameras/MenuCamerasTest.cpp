// The garage view's drag turning, the garage-state orbit camera and the menu fly-through.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEventData.h"
#include "game/cameras/CameraControl.h"
#include "game/cameras/CameraFly.h"
#include "game/cameras/CameraWaypoints.h"
#include "game/cameras/ShowroomCamera.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/SessionData.h"
#include "game/state/StateFixture.h"

using engine::SceneObject;
using engine::Vector3;

class MenuCameras : public StateFixture {
protected:
    // Two of the tests switch CurrentGameState through this session, so it exists and has had a
    // frame before any camera is created.
    void SetUp() override {
        StateFixture::SetUp();
        session = SceneObject::Create("Session")->AddComponent<SessionData>();
        Frames(1);
    }
    SessionData* session = nullptr;
};

TEST_F(MenuCameras, DraggingTheGarageViewTiltsWithinItsLimits) {
    // Opposite drags of 100 end at Turn.y -30 and 20, so the range differs by direction. The pitch
    // is minus half of Turn.y: -30 gives 15 and 20 gives -10.
    const struct {
        float dy;
        float turnY;
        float pitch;
    } cases[] = {{100, -30, 15}, {-100, 20, -10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dy);
        SceneObject* rootY = SceneObject::Create("RootY");
        SceneObject* rootX = SceneObject::Create("RootX", rootY->transform());
        auto* control = rootY->AddComponent<CameraControl>();
        control->RootY = rootY;
        control->RootX = rootX;
        Frames(1);
        // The drag arrives in ten steps of 10, so the limits must hold on the accumulated turn and
        // not just on one large step.
        for (int i = 0; i < 10; ++i) control->UpdateMe({0, c.dy / 10}, false);
        EXPECT_FLOAT_EQ(control->Turn.y, c.turnY);
        const float pitch = rootX->transform()->localEulerAngles().x;
        // Euler angles may be read back as 0 to 360, where a pitch of -10 shows as 350; 350 - 360
        // gives -10 again.
        EXPECT_NEAR(pitch > 180 ? pitch - 360 : pitch, c.pitch, 1e-3);
        EXPECT_FALSE(control->selfTurn);
        control->UpdateMe({40, 0}, false);
        EXPECT_NEAR(rootY->transform()->localEulerAngles().y, 40, 1e-3) << "yaw follows the horizontal drag";
        Frames(200);
        EXPECT_NEAR(rootY->transform()->localEulerAngles().y, 40, 1e-3) << "the garage view never turns by itself";
    }
}

TEST_F(MenuCameras, TheOrbitCameraLivesOnlyInTheGarageStateAndSparesTheRigElsewhere) {
    session->CurrentGameState = SessionData::GameStates::Menu;
    // The Ref tests false once its component is destroyed, which a raw pointer could not tell.
    engine::Ref<ShowroomCamera> menuOrbit(SceneObject::Create("Orbit")->AddComponent<ShowroomCamera>());
    Frames(1);
    EXPECT_FALSE(menuOrbit) << "outside the garage state it removes itself";
    session->CurrentGameState = SessionData::GameStates::Garage;
    SceneObject* rig = SceneObject::Create("Rig");
    rig->AddComponent<VehicleCamera>();
    SceneObject* cam = SceneObject::Create("GarageCamera");
    cam->AddComponent<ShowroomCamera>();
    Frames(1);
    EXPECT_NE(rig->GetComponent<VehicleCamera>(), nullptr) << "the garage's rig on its own object stays";
    EXPECT_NE(cam->GetComponent<ShowroomCamera>(), nullptr);
}

TEST_F(MenuCameras, TheOrbitTurnsByItselfFiveSecondsAfterADragAndEasesBackOut) {
    session->CurrentGameState = SessionData::GameStates::Garage;
    SceneObject* car = SceneObject::Create("Car");
    car->transform()->SetPosition({3, 0, 4});
    auto* orbit = SceneObject::Create("GarageCamera")->AddComponent<ShowroomCamera>();
    orbit->target = car->transform();
    Frames(1);
    engine::PointerEventData drag;
    drag.delta = {10, 0};
    orbit->OnDrag(drag);
    EXPECT_FALSE(orbit->selfTurn);
    Frames(60, 0.05);  // 3 s
    EXPECT_FALSE(orbit->selfTurn);
    EXPECT_NEAR(orbit->currDistance, 5, 0.05) << "near while the player turns it";
    // Taken 3 s after the drag, before self-turning may begin, so the later comparison measures
    // only the automatic turn.
    const float x = orbit->x;
    Frames(50, 0.05);  // 5.5 s after the drag
    EXPECT_TRUE(orbit->selfTurn);
    Frames(40, 0.05);
    EXPECT_GT(orbit->x, x + 1);
    EXPECT_GT(orbit->currDistance, 5.5f) << "easing back to 10";
    // The car stands at (3, 0, 4), so a camera circling the origin instead of its target would
    // show here.
    EXPECT_NEAR(Vector3::Distance(orbit->transform()->position(), car->transform()->position()), orbit->currDistance, 1e-3);
}

TEST_F(MenuCameras, TheFlyThroughStartsOnARandomLegAndCyclesEveryThreeSeconds) {
    SceneObject* holder = SceneObject::Create("Waypoints");
    auto* wps = holder->AddComponent<CameraWaypoints>();
    for (int i = 0; i < 5; ++i) {
        SceneObject* w = SceneObject::Create("W", holder->transform());
        // Waypoint i stands at x = 10 * i, so the mount's x tells which waypoint a leg starts
        // from.
        w->transform()->SetPosition({10.0f * i, 5, 0});
        wps->wps.emplace_back(w->transform());
    }
    SceneObject* mount = SceneObject::Create("Mount");
    auto* fly = SceneObject::Create("Fly")->AddComponent<CameraFly>();
    fly->cam = mount->transform();
    Frames(1);
    fly->FindWaypoints();
    const int start = fly->indexFrom;
    EXPECT_EQ(fly->indexTo, (start + 1) % 5);
    EXPECT_NEAR(mount->transform()->position().x, 10.0f * start, 1e-3) << "the leg starts on its first waypoint";
    // Restarting the timer puts the checks at mid-leg: 75 frames of 0.02 s are 1.5 s of a 3 s leg,
    // and each later 150 frames add one whole leg. Rounding in the summed time then cannot tip a
    // check into the neighbouring leg.
    fly->switchTimer = 0;
    Frames(75, 0.02);  // halfway through the first leg
    EXPECT_EQ(fly->indexFrom, start);
    // Six legs over five waypoints pass the wrap from last to first whatever the start: from 3 the
    // legs begin at 4, 0, 1, 2, 3, 4.
    for (int leg = 1; leg <= 6; ++leg) {
        Frames(150, 0.02);  // 3 s: halfway through the next leg
        EXPECT_EQ(fly->indexFrom, (start + leg) % 5);
        EXPECT_EQ(fly->indexTo, (start + leg + 1) % 5);
    }
}
