/*
 * Drives the small helpers around the player's car through real frames: a volume that reloads the
 * play scene, a placeholder that turns into a parked car, a hand-off to the kit's own spawner and
 * hooks that feed cars into traffic. Each test sets up its objects and the session first and then
 * steps frames, because most of these helpers act on waking, on starting or on contact, not on a
 * call. Some of them are gone afterwards, so the tests hold those in engine::Ref, which reads as
 * false once its object is destroyed.
 */
#include "game/vehicles/SpawnerFixture.h"

#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "game/vehicles/PlayerVehicleManager.h"
#include "game/vehicles/ReplaceCarOnEditor.h"
#include "game/vehicles/RespawnTrigger.h"
#include "game/vehicles/TestAddVehicle.h"
#include "packages/carkit/DemoVehicleSpawner.h"
#include "packages/traffic/TrafficSystem.h"
#include "packages/traffic/TrafficVehicle.h"

using engine::SceneObject;
using engine::Vector3;

class Companions : public SpawnerFixture {
protected:
    void TearDown() override {
        // Builders are registered through a static call and outlive the test, and the one used
        // here captures a local counter by reference. It has to go before another test can load a
        // scene of that name.
        engine::SceneManager::ClearSceneBuilders();
        SpawnerFixture::TearDown();
    }
    // A trigger volume reloading play, around the given point.
    RespawnTrigger* Trigger(const Vector3& at) {
        SceneObject* o = SceneObject::Create("Fall");
        o->transform()->SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider>();
        // Centred on its position, so it reaches 3 m up and down. The parked car dropped 1 m above
        // the centre is inside from the start, as is the driven car, on which the second volume is
        // centred.
        box->SetSize({30, 6, 30});
        box->SetIsTrigger(true);
        return o->AddComponent<RespawnTrigger>();
    }
};

TEST_F(Companions, TheDrivenCarFallingIntoARespawnVolumeReloadsPlayOnceAndOtherCarsDoNot) {
    int loads = 0;
    // Stands in for the scene's content and only counts, so loads tells how often the play scene
    // was really built.
    engine::SceneManager::RegisterSceneBuilder("Highlands", [&](engine::Scene&) { ++loads; });
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    session->currentScene = "Highlands";  // the session names the first map once it started
    // A parked car (not the spawner's) drops into a volume of its own: nothing happens.
    RespawnTrigger* other = Trigger({60, -20, 60});
    SceneObject::Instantiate(*GameData::LoadCarTemplate(1), {60, -19, 60}, engine::Quaternion::identity());
    Frames(5);
    EXPECT_FALSE(other->respawned);
    EXPECT_EQ(loads, 0);
    // The driven car: the volume fires once, asks for the play scene again.
    engine::Ref<RespawnTrigger> fall(Trigger(s->GetCurrentCar()->transform()->position()));
    // Started after the parked car's frames, so the single Info line counted below can come only
    // from the driven car's contact.
    engine::LogCapture log;
    Frames(1);
    // The reload at the end of that frame took the volume away with the old scene.
    EXPECT_FALSE(fall);
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 1);
    EXPECT_TRUE(log.Contains("OTHER LOADING"));
    // The count of builds is read one frame after the request, and staying at 1 shows that the
    // contact asked for one reload only.
    Frames(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Highlands");
}

TEST_F(Companions, APlaceholderBecomesAParkedCarOnlyWhereTheGameplayCanvasIs) {
    auto place = [](const Vector3& at) {
        SceneObject* o = SceneObject::Create("ParkedCar0");
        o->transform()->SetPositionAndRotation(at, engine::Quaternion::Euler(0, 45, 0));
        o->AddComponent<ReplaceCarOnEditor>()->carTemplate = GameData::LoadCarTemplate(1);
        // Returned as a Ref because the placeholder may destroy itself; testing a raw pointer
        // afterwards would tell nothing.
        return engine::Ref<SceneObject>(o);
    };
    engine::Ref<SceneObject> idle = place({30, 1, 30});
    Frames(1);
    EXPECT_TRUE(idle) << "without the gameplay canvas the placeholder stays";
    // Removed before the canvas exists. It would otherwise turn into a car as well, and the search
    // by name below could find the wrong object, since both placeholders are called ParkedCar0.
    SceneObject::Destroy(idle.get());

    SceneObject::Create("Canvas")->AddComponent<BeamCanvas>();
    engine::Ref<SceneObject> holder = place({-30, 1, 30});
    Frames(1);
    EXPECT_FALSE(holder);
    // The car takes over its placeholder's name, and the placeholder is gone by now, so this finds
    // the car.
    SceneObject* car = SceneObject::Find("ParkedCar0");
    ASSERT_NE(car, nullptr);
    EXPECT_LT((car->transform()->position() - Vector3(-30, 1, 30)).magnitude(), 0.05f);
    // A parked car must not answer to the player's input, and it keeps its own paint whatever
    // colour the session holds.
    EXPECT_FALSE(Controller(car)->enabled());
    EXPECT_TRUE(car->GetComponent<CarCustomizer>()->ignoreColor);
}

TEST_F(Companions, TheKitSpawnerHandOffSpawnsTheKitsSelectedCarInPlayOnly) {
    SceneObject* canvas = SceneObject::Create("DemoSpawner");
    canvas->transform()->SetPosition({5, 1, 5});
    auto* demo = canvas->AddComponent<carkit::DemoVehicleSpawner>();
    demo->vehicles = {GameData::LoadCarTemplate(0), GameData::LoadCarTemplate(3)};
    // Picks the second entry of the kit's list, which is catalogue car 3; the session's current
    // car plays no part in the setup.
    demo->selectedIndex = 1;
    SceneObject* o = SceneObject::Create("PlayerVehicleManager");
    // Inactive until the canvas is assigned, so the manager knows where to hand off when it wakes.
    o->SetActive(false);
    o->AddComponent<PlayerVehicleManager>()->demoSpawnerCanvas = canvas;
    o->SetActive(true);
    Frames(1);
    SceneObject* car = demo->spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(vehicle::VehicleController::Active(), Controller(car));
    EXPECT_LT((car->transform()->position() - Vector3(5, 1, 5)).magnitude(), 0.05f);

    session->CurrentGameState = SessionData::GameStates::Garage;
    engine::Ref<PlayerVehicleManager> gone(SceneObject::Create("Other")->AddComponent<PlayerVehicleManager>());
    Frames(1);
    // Outside play the manager removes itself instead of spawning a car.
    EXPECT_FALSE(gone);
}

TEST_F(Companions, TrafficTestHooksPutASetAsideCarOrANewVehicleIntoTrafficAtThePlayer) {
    SceneObject* sys = SceneObject::Create("Traffic");
    auto* traffic = sys->AddComponent<traffic::TrafficSystem>();
    for (int i = 0; i < 3; ++i) {
        SceneObject* w = SceneObject::Create("Waypoint" + std::to_string(i));
        // The waypoints stand at x = 0, 20 and 40. The player at (21, 48) is about 2.2 m from the
        // middle one and some 19 m or more from the others, hence "waypoint 1" in the log.
        w->transform()->SetPosition({i * 20.0f, 0, 50});
        traffic->waypoints.emplace_back(w->transform());
    }
    auto park = [&](const std::string& name, traffic::VehicleType type) {
        SceneObject* v = SceneObject::Create(name);
        auto* tv = v->AddComponent<traffic::TrafficVehicle>();
        tv->vehicleType = type;
        // Set aside means both switched off and listed as excluded; AddVehicle has to undo the two
        // together.
        v->SetActive(false);
        traffic->excludedVehicles.emplace_back(tv);
        return tv;
    };
    park("CarA", traffic::VehicleType::Car);
    traffic::TrafficVehicle* carB = park("CarB", traffic::VehicleType::Car);
    // Added last on purpose: the hook must pass over the bus and take CarB, the last entry of the
    // type Car.
    park("Bus", traffic::VehicleType::Bus);
    SceneObject* player = SceneObject::Create("Player");
    player->transform()->SetPosition({21, 0, 48});
    auto* hooks = SceneObject::Create("Hooks")->AddComponent<TestAddVehicle>();
    hooks->player = player->transform();

    engine::LogCapture log;
    hooks->AddVehicle();
    EXPECT_EQ(hooks->instantiateLaterVehicle.get(), carB) << "the last set-aside car";
    EXPECT_TRUE(carB->gameObject()->activeSelf());
    // The car appears at the player's own position; the waypoint is only where its route begins.
    EXPECT_EQ(carB->transform()->position(), Vector3(21, 0, 48));
    // -1 means the car is no longer listed. Left there, it would be both driving and set aside.
    EXPECT_EQ(traffic->GetExcludedVehicleIndex(carB), -1);
    ASSERT_EQ(traffic->vehicles.size(), 1u);
    EXPECT_TRUE(log.Contains("CarB was instantiated on waypoint 1"));

    traffic->vehicleTemplates = {GameData::LoadCarTemplate(0)};
    // Makes a new vehicle from the templates and leaves the set-aside list out of it. It joins
    // behind CarB, so it is entry 1.
    hooks->AddNew();
    ASSERT_EQ(traffic->vehicles.size(), 2u);
    EXPECT_EQ(traffic->vehicles[1]->transform()->position(), Vector3(21, 0, 48));
    // One capture spans both hooks, so two lines mean one for each call.
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 2);
}
