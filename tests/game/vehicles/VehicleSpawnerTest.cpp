/*
 * Runs the vehicle spawner through a miniature play scene and checks where cars appear, which one
 * is driven and how the list of cars changes. The tests set the session's car and spawn numbers
 * first, because the spawner reads them when it makes a car, and then step frames, since the first
 * car comes with the first frame. After a change, ExpectDriven compares the current index, the
 * last car, the camera's target and each car's controller, so a switch that updates just some of
 * them fails. Object creation shows at once, while destruction and the timed switch to an extra
 * car need further frames.
 */
#include "game/vehicles/SpawnerFixture.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

class Spawner : public SpawnerFixture {};

namespace {
// Stands in for the car's collision hull component.
class HullStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(HullStandIn, engine::Behaviour)
};
// Registration lets the hull test pick this component by the text "HullStandIn", which it puts in
// the spawner's collisionHullType.
ENGINE_REGISTER(HullStandIn) {}
} // namespace

// Spawn index and the spawn point the car appears at (past the last point, or below 0: the first).
class SpawnPointChoice : public SpawnerFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SpawnPointChoice, TheChosenCarAppearsThereAtItsSpawnHeightWithTheCameraOnIt) {
    const auto [spawn, point] = GetParam();
    // Both choices must be in the session before the first frame runs. For spawn 1 the point is
    // (40, 0, 10) turned 90 degrees, so the car is expected at that x and z, raised by the spawn
    // offset of car 2.
    session->currentSpawn = spawn;
    session->currentCar = 2;
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    ASSERT_EQ(s->GetNumOfVehicles(), 1);
    SceneObject* car = s->GetCurrentCar();
    const Vector3 expected = points[static_cast<std::size_t>(point)]->position() + Vector3(0, SpawnOffset(2), 0);
    // The frame that makes the car may also move it slightly, hence the looser tolerance than in
    // the tests that measure before a frame runs.
    EXPECT_LT((car->transform()->position() - expected).magnitude(), 0.05f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, points[static_cast<std::size_t>(point)]->eulerAngles().y, 0.5f);
    EXPECT_EQ(s->usedCarIndexes, std::vector<int>{2});
    EXPECT_EQ(session->lastSpawnedCar, 2);
    ExpectDriven(*s, 0);
}

// Two points exist, so 3 and -1 are both out of range. Spawn 1 is the one case that lands away
// from the first point, which tells a working index from the fallback.
INSTANTIATE_TEST_SUITE_P(Spawner, SpawnPointChoice,
                         ::testing::Values(std::pair{1, 1}, std::pair{0, 0}, std::pair{3, 0}, std::pair{-1, 0}));

TEST_F(Spawner, OutsidePlayTheSpawnerRemovesItselfAndAnUnknownCarMakesNoCar) {
    session->CurrentGameState = SessionData::GameStates::Menu;
    // The Ref turns false once the spawner is destroyed; a plain pointer could not be asked.
    engine::Ref<VehicleSpawner> gone(MakeSpawner());
    Frames(1);
    EXPECT_FALSE(gone);

    session->CurrentGameState = SessionData::GameStates::Playmode;
    session->currentCar = 99;
    // The capture must exist before the frame, because the unknown car is reported while that
    // frame runs.
    engine::LogCapture log;
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    EXPECT_TRUE(log.Contains("WTF CAR INDEX", engine::LogLevel::Error));
    EXPECT_EQ(s->GetNumOfVehicles(), 0);
    // The session still holds car 99, so the extra car fails the same way and leaves no entry in
    // either list.
    s->SpawnExtraCar();
    EXPECT_EQ(s->GetNumOfVehicles(), 0);
    EXPECT_TRUE(s->usedCarIndexes.empty());
}

TEST_F(Spawner, RespawnPutsAFreshUprightCopyAboveTheOldCarKeepingItsHeadingAndListPlace) {
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    // Held as a Ref so that its destruction can be seen after the next frame.
    engine::Ref<SceneObject> old(s->GetCurrentCar());
    // Pitch 25 and roll -40 must be dropped by the respawn, while the heading of 70 is kept.
    old->transform()->SetPositionAndRotation({12, 3, -7}, Quaternion::Euler(25, 70, -40));
    s->RespawnVehicle();
    SceneObject* fresh = s->GetCurrentCar();
    ASSERT_NE(fresh, old.get());
    const Vector3 e = fresh->transform()->eulerAngles();
    EXPECT_NEAR(e.y, 70, 0.1f);
    // The remainder folds a full turn onto zero: an angle read as 360 gives 720 mod 360 = 0.
    EXPECT_NEAR(std::fmod(e.x + 360, 360), 0, 0.01f);
    EXPECT_NEAR(std::fmod(e.z + 360, 360), 0, 0.01f);
    // Measured before any frame, so the tolerance can be tight: the height is the old car's 3,
    // plus 0.5 of clearance, plus the model's spawn offset.
    EXPECT_LT((fresh->transform()->position() - Vector3(12, 3 + 0.5f + SpawnOffset(0), -7)).magnitude(), 1e-3f);
    Frames(1);
    EXPECT_FALSE(old) << "the old car is destroyed";
    EXPECT_EQ(s->GetNumOfVehicles(), 1);
    ExpectDriven(*s, 0);

    // Replace: the model chosen now, at the same place in the list.
    session->currentCar = 1;
    s->ReplaceCar();
    EXPECT_EQ(s->usedCarIndexes, std::vector<int>{1});
    EXPECT_EQ(session->lastSpawnedCar, 1);
    // Finding the template name at position 0 is a prefix test, so the object's name may carry a
    // suffix.
    EXPECT_EQ(s->GetCurrentCar()->name.rfind(GameData::carInfos()[1].templateName, 0), 0u) << s->GetCurrentCar()->name;
    session->currentCar = 99;
    engine::LogCapture log;
    SceneObject* before = s->GetCurrentCar();
    s->ReplaceCar();
    EXPECT_EQ(s->GetCurrentCar(), before) << "an unknown model leaves the driven car";
    EXPECT_EQ(s->usedCarIndexes, std::vector<int>{1});
}

TEST_F(Spawner, ExtraCarsGoToTheFirstFreeSpotAheadAndBecomeTheDrivenCarAHundredthOfASecondLater) {
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    const Vector3 p0 = points[0]->position() + Vector3(0, SpawnOffset(0), 0);
    const Vector3 ahead = points[0]->forward();
    // Two extra cars at once: the second is tested against the first one's spot too.
    s->SpawnExtraCar();
    // The spawn point holds the first car and 5 units ahead holds the first extra one, so the
    // second goes to 10 units ahead.
    s->SpawnExtraCar();
    ASSERT_EQ(s->GetNumOfVehicles(), 3);
    EXPECT_LT((s->GetCar(1)->transform()->position() - (p0 + ahead * 5)).magnitude(), 1e-3f);
    EXPECT_LT((s->GetCar(2)->transform()->position() - (p0 + ahead * 10)).magnitude(), 1e-3f);
    EXPECT_EQ(s->usedCarIndexes, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(s->curCarIndex, 0) << "the old car is driven until the timed switch";
    // Two frames take the clock past the hundredth of a second, after which the newest car, index
    // 2, is driven.
    Frames(2);
    ExpectDriven(*s, 2);
    // Far from every car the spot is the spawn point itself.
    EXPECT_EQ(VehicleSpawner::FindFreeSpot({0, 0, -150}, ahead), Vector3(0, 0, -150));
}

TEST_F(Spawner, SwitchingCarsWrapsMovesTheCameraAndOnlyMovesNoCar) {
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    s->SpawnExtraCar();
    Frames(2);
    ExpectDriven(*s, 1);
    camera->ChangeCamera(static_cast<int>(CameraMode::FIXED));
    // No frame runs between this reading and the check after the switch, so any difference would
    // come from ChangeCar itself.
    const Vector3 where0 = s->GetCar(0)->transform()->position();
    s->ChangeCar();  // from the last car to the first
    ExpectDriven(*s, 0);
    EXPECT_EQ(camera->cameraMode, CameraMode::FIXED) << "switching keeps the camera mode";
    EXPECT_LT((s->GetCar(0)->transform()->position() - where0).magnitude(), 0.05f);
    s->ChangeCar();
    ExpectDriven(*s, 1);

    // Getting into a car: one of the spawner's, or any other car, which changes nothing.
    s->SitInTheCar(s->GetCar(0));
    ExpectDriven(*s, 0);
    EXPECT_EQ(s->savedCar, 0);
    // Driving car 1 again, by index this time, gives the calls that must change nothing a known
    // state to leave alone.
    s->SetCar(1);
    // Made straight from a template, this car is absent from the spawner's list.
    SceneObject* stranger = SceneObject::Instantiate(*GameData::LoadCarTemplate(3), {-60, 1, -60}, Quaternion::identity());
    engine::LogCapture log;
    s->SitInTheCar(stranger);
    ExpectDriven(*s, 1);
    EXPECT_TRUE(log.Contains("not one of the spawned cars", engine::LogLevel::Warning));
    s->SitInTheCar(nullptr);
    ExpectDriven(*s, 1);
    // Index 7 is past the two cars, so the call is ignored.
    s->SetCar(7);
    ExpectDriven(*s, 1);
}

TEST_F(Spawner, CollisionHullsGoOnOnlyOnceTwoCarsExistAndOffForMissions) {
    // The hull type is static and outlives the test, so the old value is kept here and put back at
    // the end.
    const std::string hullType = VehicleSpawner::collisionHullType;
    VehicleSpawner::collisionHullType = "HullStandIn";
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    // Hangs a hull under the car's Chassis, or under the car itself if it has none. The hull
    // starts inactive, so it can be seen going on.
    auto addHull = [](SceneObject* car) {
        SceneObject* body = car->transform()->Find("Chassis") ? car->transform()->Find("Chassis")->gameObject() : car;
        SceneObject* hull = SceneObject::Create("Hull", body->transform());
        hull->AddComponent<HullStandIn>();
        hull->SetActive(false);
        return engine::Ref<SceneObject>(hull);
    };
    engine::Ref<SceneObject> first = addHull(s->GetCar(0));
    s->DynamicMeshForAll();
    EXPECT_FALSE(first->activeSelf()) << "one car: the hull stays as it is";
    // The second car's arrival turns the first car's hull on by itself, with no call to
    // DynamicMeshForAll.
    s->SpawnExtraCar();
    EXPECT_TRUE(first->activeSelf());
    // The timed switch must be over before the respawn; otherwise car 0 would be replaced and the
    // hull in first lost with it.
    Frames(2);
    s->RespawnVehicle();  // car 1, fresh: its hull comes from the template (none)
    engine::Ref<SceneObject> back = addHull(s->GetCar(1));
    s->DynamicMeshForAll();
    EXPECT_TRUE(back->activeSelf());
    s->DisableAllDynamics();
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(back->activeSelf());
    VehicleSpawner::collisionHullType = hullType;
}
