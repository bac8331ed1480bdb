#pragma once
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/state/ExpManager.h"
#include "game/state/GameConstants.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/state/StateFixture.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/vehicle/VehicleController.h"
#include "packages/vehicle/WheelController.h"

// A content folder of the test's own with a small car list and price ladder (car 1 at 10
// experience, car 2 at 100), a session object, an experience manager and, on request, a car
// whose wheels the test sets by hand (the car has no body of its own, so nothing overwrites them).
class ModesFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        UseOwnContent();
        Write("GameData.json", "{}");
        Write("Publisher.json", R"({"preset": "Preset"})");
        Write("Preset.json", R"({"carsData": "Cars", "priceList": "Prices", "missionsData": "Missions",
                                 "scenes": [{"name": "MapA"}, {"name": "MapB"}]})");
        Write("Cars.json", R"({"carInfos": [{"templateName": "A"}, {"templateName": "B"}, {"templateName": "C"}]})");
        Write("Prices.json", R"({"prices": [{"priceType": "Coins", "price": 0}, {"priceType": "Level", "price": 10},
                                            {"priceType": "Level", "price": 100}]})");
        Write("Missions.json", R"({"rewardIcons": [], "missions": []})");
        Write("Localization/Languages.json", R"({"languages": [{"name": "English", "code": "en", "file": "Localization/English"}]})");
        Write("Localization/English.json", R"({"words": {"air": "air", "drift": "drift", "high_speed": "high speed",
            "crash": "crash", "bonus": "bonus", "go": "go", "mission": "Mission", "goal_time": "Time left",
            "goal_bricks": "Bricks", "goal_distance": "Distance", "goal_stars": "Stars", "goal_damage": "Damage", "unit_s": "s"}})");
        ResetStatics();
        localization::LocalizationTable::Reload();
        session = engine::SceneObject::Create("Session")->AddComponent<SessionData>();
        exp = engine::SceneObject::Create("Exp")->AddComponent<ExpManager>();
    }
    void TearDown() override {
        localization::LocalizationTable::Reload();
        StateFixture::TearDown();
    }

    // A car with four wheels; all on the ground until the test says otherwise.
    vehicle::VehicleController* MakeCar(const std::string& name = "Car") {
        engine::SceneObject* car = engine::SceneObject::Create(name);
        for (int i = 0; i < 4; ++i) engine::SceneObject::Create("Wheel" + std::to_string(i), car->transform())
                                        ->AddComponent<vehicle::WheelController>();
        auto* v = car->AddComponent<vehicle::VehicleController>();
        SetGrounded(*v, true);
        return v;
    }
    static void SetGrounded(vehicle::VehicleController& v, bool grounded) {
        for (auto& w : v.wheels) w->isGrounded = grounded;
    }
    static void SetDrifting(vehicle::VehicleController& v, bool drifting) { v.wheels[2]->isSkiddingLaterally = drifting; }

    SessionData* session = nullptr;
    ExpManager* exp = nullptr;
};
