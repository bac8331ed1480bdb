// The engine state: a dent around the engine makes it smoke, a deeper one sets it on fire and
// marks the car wrecked; the deepest dent is the engine's and gearbox's damage; the driven car's
// wrecks are counted and open the wrecked-car popup; a car wrecked while parked shows its flame
// and offers repair once the player switches to it; the engine particle setting switches the
// emission only.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/state/GameData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicle_parts/CarSmoke.h"
#include "game/vehicle_parts/CheckIsEngine.h"
#include "game/vehicles/SpawnerFixture.h"
#include "packages/vehicle/VehicleController.h"

using engine::SceneObject;
using engine::Vector3;

namespace {

// A car body with a controller, one watched node and the engine with its two effects.
struct SmokyCar {
    SceneObject* car = nullptr;
    vehicle::VehicleController* vc = nullptr;
    SceneObject* node = nullptr;
    CarSmoke* smoke = nullptr;
    Vector3 rest{0.5f, 0.25f, 1.0f};  // so a dent of 0.3 is 0.3 exactly in floats

    SmokyCar() {
        car = SceneObject::Create("Car");
        car->SetActive(false);
        vc = car->AddComponent<vehicle::VehicleController>();
        SceneObject* container = SceneObject::Create("spheresContainer", car->transform());
        node = SceneObject::Create("FrontCrush_BeltL", container->transform());
        node->transform()->SetLocalPosition(rest);
        auto* jpint = node->AddComponent<PostProcessJpint>();
        SceneObject* engineObject = SceneObject::Create("Engine", car->transform());
        smoke = engineObject->AddComponent<CarSmoke>();
        smoke->target = car->transform();
        smoke->mySpheres.emplace_back(jpint);
        for (const char* name : {"Smoke", "Flame"}) {
            SceneObject* fx = SceneObject::Create(name, engineObject->transform());
            fx->AddComponent<engine::ParticleSystem>();
            fx->SetActive(false);
            (name[0] == 'S' ? smoke->smoke : smoke->flame) = fx;
        }
        car->SetActive(true);
    }
    // Dents the watched node `d` metres (along z) from its rest place.
    void Dent(float d) const { node->transform()->SetLocalPosition(rest + Vector3(0, 0, -d)); }
};

} // namespace

class EngineState : public EngineFixture {};

TEST_F(EngineState, DentsSmokeThenBurnAndBecomeTheEnginesDamage) {
    struct Case {
        float dent;
        bool smokes, burns;
        float damage;
    };
    // Strictly deeper than a threshold is needed: 0.3 exactly still only smokes.
    for (const Case& c : {Case{0.05f, false, false, 0.0278f}, Case{0.15f, true, false, 0.25f}, Case{0.3f, true, false, 1.0f},
                          Case{0.35f, true, true, 1.0f}}) {
        SmokyCar car;
        Frames(15);  // past the rest positions taken again 0.25 s after enabling
        car.Dent(c.dent);
        Frames(1);
        EXPECT_EQ(car.smoke->isCracked || car.smoke->isCrashed, c.smokes) << c.dent;
        EXPECT_EQ(car.smoke->isCrashed, c.burns) << c.dent;
        EXPECT_EQ(car.smoke->smoke->activeSelf(), c.smokes) << "no spawner: every car shows its engine";
        EXPECT_EQ(car.smoke->flame->activeSelf(), c.burns) << c.dent;
        EXPECT_NEAR(car.vc->powertrain.engine.damage, c.damage, 1e-3f) << c.dent;
        EXPECT_NEAR(car.vc->powertrain.transmission.damage, c.damage, 1e-3f) << c.dent;
        // The dent pulled back out leaves the damage and the stage as they were.
        car.Dent(0);
        Frames(2);
        EXPECT_NEAR(car.vc->powertrain.engine.damage, c.damage, 1e-3f) << c.dent;
        EXPECT_EQ(car.smoke->isCrashed, c.burns);
        SceneObject::Destroy(car.car);
        Frames(1);
    }
}

TEST_F(EngineState, EveryWatchedNodeCountsWhateverItsPlaceInTheList) {
    // A slight dent ahead of a deep one in the list must not hide the deep one: the engine burns
    // and takes the deep dent as its damage, the same in either order.
    for (const bool deepFirst : {false, true}) {
        SmokyCar car;
        SceneObject* second = SceneObject::Create("FrontCrush_BeltR", car.node->transform()->parent());
        second->transform()->SetLocalPosition(car.rest);
        car.smoke->mySpheres.emplace_back(second->AddComponent<PostProcessJpint>());
        Frames(15);
        SceneObject* deep = deepFirst ? car.node : second;
        SceneObject* slight = deepFirst ? second : car.node;
        deep->transform()->SetLocalPosition(car.rest + Vector3(0, 0, -0.27f));
        slight->transform()->SetLocalPosition(car.rest + Vector3(0, 0, -0.15f));  // past the smoke dent
        Frames(1);
        EXPECT_TRUE(car.smoke->isCracked || car.smoke->isCrashed) << deepFirst;
        EXPECT_NEAR(car.vc->powertrain.engine.damage, 0.81f, 1e-3f) << deepFirst;
        deep->transform()->SetLocalPosition(car.rest + Vector3(0, 0, -0.35f));
        Frames(1);
        EXPECT_TRUE(car.smoke->isCrashed) << deepFirst;
        EXPECT_TRUE(car.smoke->flame->activeSelf()) << deepFirst;
        SceneObject::Destroy(car.car);
        Frames(1);
    }
}

TEST_F(EngineState, RestPositionsAreTakenAgainAQuarterSecondAfterEnabling) {
    SmokyCar car;
    car.Dent(0.2f);  // the car settling on its wheels in its first moments
    Frames(14);
    car.Dent(0.2f + 0.05f);
    Frames(1);
    EXPECT_FALSE(car.smoke->isCracked) << "0.05 m from where the node stood at 0.25 s";
}

TEST_F(EngineState, TheEngineParticleSettingSwitchesTheEmissionOnly) {
    SmokyCar car;
    Frames(15);
    car.Dent(0.4f);
    GameData::isEngineParticles = true;
    Frames(1);
    auto* flameFx = car.smoke->flameFx.get();
    ASSERT_NE(flameFx, nullptr);
    EXPECT_TRUE(flameFx->emission.enabled);
    GameData::isEngineParticles = false;
    Frames(1);
    EXPECT_FALSE(flameFx->emission.enabled);
    EXPECT_FALSE(car.smoke->smokeFx->emission.enabled);
    EXPECT_TRUE(car.smoke->flame->activeSelf()) << "the effect stays, only its emission stops";
    GameData::isEngineParticles = true;
    Frames(1);
    EXPECT_TRUE(flameFx->emission.enabled);
    GameData::isEngineParticles = false;
}

TEST_F(EngineState, NoTargetIsReportedAndTheEngineStillWatches) {
    SceneObject* o = SceneObject::Create("Engine");
    o->SetActive(false);
    auto* smoke = o->AddComponent<CarSmoke>();
    o->SetActive(true);
    Frames(2);
    EXPECT_FALSE(smoke->isCracked);
    EXPECT_EQ(smoke->vc.get(), nullptr);
}

class EngineWrecks : public SpawnerFixture {
protected:
    void SetUp() override {
        SpawnerFixture::SetUp();
        SceneObject* canvasObject = SceneObject::Create("Canvas");
        canvasObject->SetActive(false);
        hud = canvasObject->AddComponent<BeamCanvas>();
        popup = SceneObject::Create("BrokenPopup", canvasObject->transform());
        popup->SetActive(false);
        hud->popupBroken = popup;
        canvasObject->SetActive(true);
    }
    static CarSmoke* SmokeOf(SceneObject* car) { return car->GetComponentInChildren<CarSmoke>(true); }

    BeamCanvas* hud = nullptr;
    SceneObject* popup = nullptr;
};

TEST_F(EngineWrecks, TheDrivenCarsWrecksAreCountedAndOpenThePopup) {
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    ASSERT_EQ(s->GetNumOfVehicles(), 1);
    CarSmoke* engineState = SmokeOf(s->GetCar(0));
    ASSERT_NE(engineState, nullptr) << "every catalogue car carries its engine state";
    GameData::CarsBroken(2);
    engineState->CrashMe();
    EXPECT_TRUE(engineState->flame->activeSelf());
    EXPECT_TRUE(engineState->smoke->activeSelf());
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(GameData::CarsBroken(), 3);
    engineState->CrashMe();
    EXPECT_EQ(GameData::CarsBroken(), 3) << "a car is wrecked once";
    // Repair: a fresh car, intact, and the popup closed.
    s->RespawnVehicle();
    Frames(1);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(SmokeOf(s->GetCurrentCar())->isCrashed);
}

TEST_F(EngineWrecks, ACarWreckedWhileParkedBurnsAndOffersRepairOnceDriven) {
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    s->SpawnExtraCar();
    Frames(2);
    ASSERT_EQ(s->curCarIndex, 1);
    CarSmoke* parked = SmokeOf(s->GetCar(0));
    parked->CrashMe();
    Frames(1);
    EXPECT_TRUE(parked->isCrashed);
    EXPECT_FALSE(parked->flame->activeSelf()) << "a parked car shows nothing";
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(GameData::CarsBroken(), 0);

    s->ChangeCar();  // wraps to the wrecked car
    ASSERT_EQ(s->curCarIndex, 0);
    EXPECT_TRUE(parked->flame->activeSelf());
    EXPECT_TRUE(parked->smoke->activeSelf());
    EXPECT_TRUE(popup->activeSelf()) << "switching to a burning car offers repair";
    s->ChangeCar();
    EXPECT_FALSE(popup->activeSelf()) << "an intact car closes it";
}

TEST_F(EngineWrecks, TheEngineIndicatorFollowsTheWatchedCarsEngineEvents) {
    VehicleSpawner* s = MakeSpawner();
    Frames(1);
    SceneObject* lamp = SceneObject::Create("EngineOn");
    lamp->SetActive(false);
    auto* indicator = SceneObject::Create("Indicator")->AddComponent<CheckIsEngine>();
    indicator->on = lamp;
    Frames(1);
    vehicle::VehicleController* first = Controller(s->GetCar(0));
    ASSERT_EQ(indicator->car.get(), first);
    first->powertrain.engine.StopEngine();
    EXPECT_FALSE(lamp->activeSelf());
    first->powertrain.engine.StartImmediately();
    EXPECT_TRUE(lamp->activeSelf());

    s->SpawnExtraCar();
    Frames(3);
    vehicle::VehicleController* second = Controller(s->GetCurrentCar());
    ASSERT_NE(second, first);
    EXPECT_EQ(indicator->car.get(), second) << "it follows the camera's car";
    EXPECT_TRUE(lamp->activeSelf()) << "rebinding alone changes nothing";
    first->powertrain.engine.StopEngine();
    EXPECT_TRUE(lamp->activeSelf()) << "the old car no longer drives it";
    second->powertrain.engine.StopEngine();
    EXPECT_FALSE(lamp->activeSelf());
}
