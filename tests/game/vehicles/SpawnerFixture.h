#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/SessionData.h"
#include "game/state/StateFixture.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/vehicle/VehicleController.h"

// A play scene in miniature: the session in the play state, a ground box, the vehicle camera rig,
// two spawn points and the spawner (made active last, as the scene flow does), spawning the
// catalogue's cars from the shipped templates.
class SpawnerFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session = engine::SceneObject::Create("SessionData")->AddComponent<SessionData>();
        session->CurrentGameState = SessionData::GameStates::Playmode;
        engine::SceneObject* ground = engine::SceneObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        engine::SceneObject* rig = engine::SceneObject::Create("VehicleCamera");
        engine::SceneObject* pivot = engine::SceneObject::Create("Pivot", rig->transform());
        engine::SceneObject::Create("Camera", pivot->transform())->AddComponent<engine::Camera>();
        camera = rig->AddComponent<VehicleCamera>();
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject* p = engine::SceneObject::Create("Spawn" + std::to_string(i));
            p->transform()->SetPositionAndRotation({i * 40.0f, 0, 10.0f * i}, engine::Quaternion::Euler(0, 90.0f * i, 0));
            points.emplace_back(p->transform());
        }
    }
    void TearDown() override {
        VehicleSpawner::Instance.Reset();
        StateFixture::TearDown();
    }

    // Makes the spawner as a play scene has it; its first car comes with the next frame.
    VehicleSpawner* MakeSpawner() {
        engine::SceneObject* o = engine::SceneObject::Create("VehicleSpawner");
        o->SetActive(false);
        auto* s = o->AddComponent<VehicleSpawner>();
        s->spawnPoints = points;
        s->activePlayerCamera = camera;
        o->SetActive(true);
        return s;
    }
    static float SpawnOffset(int car) { return GameData::carInfos()[static_cast<std::size_t>(car)].spawnOffset; }
    static vehicle::VehicleController* Controller(engine::SceneObject* car) {
        return car ? car->GetComponent<vehicle::VehicleController>() : nullptr;
    }
    engine::SceneObject* CameraCar() const {
        vehicle::VehicleController* v = camera->cameraTarget.playerVehicle.get();
        return v ? v->gameObject() : nullptr;
    }
    // Exactly the driven car has its controller on, and the camera follows it.
    void ExpectDriven(VehicleSpawner& s, int index) {
        ASSERT_EQ(s.curCarIndex, index);
        EXPECT_EQ(s.lastCar.get(), s.GetCar(index));
        EXPECT_EQ(CameraCar(), s.GetCar(index));
        for (int i = 0; i < s.GetNumOfVehicles(); ++i)
            EXPECT_EQ(Controller(s.GetCar(i))->enabled(), i == index) << "car " << i;
    }

    SessionData* session = nullptr;
    VehicleCamera* camera = nullptr;
    std::vector<engine::Ref<engine::Transform>> points;
};
