#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/VehicleSpawner.h"
#include "game/state/StateFixture.h"
#include "packages/services/AdsManager.h"

// The shipped boot scene and canvases, with small map scenes of the agreed layout made in code:
// a selector, a world with a ground, the menu, garage and (inactive) play groups with their
// placeholders, the spawner and the vehicle camera.
class FlowFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        ResetFlow();
        for (const char* name : {"GridMap1", "Highlands"}) engine::SceneManager::RegisterSceneBuilder(name, [](engine::Scene&) { BuildMap(); });
        engine::SceneManager::SetBuildOrder({"Boot", "GridMap1", "Highlands", "LE_ExampleEditor"});
    }
    void TearDown() override {
        engine::SceneManager::ClearSceneBuilders();
        engine::SceneManager::ReloadBuildOrder();
        engine.reset();
        ResetFlow();
        StateFixture::TearDown();
    }
    static void ResetFlow() {
        services::AdsManager::Reset();
        GameData::rateRequested.RemoveAllListeners();
    }

    static void BuildMap() {
        using engine::SceneObject;
        SceneObject* sel = SceneObject::Create("GamemodeSelector");
        sel->SetActive(false);
        SceneObject* world = SceneObject::Create("World");
        SceneObject::Create("Ground", world->transform());
        SceneObject* menu = SceneObject::Create("MenuObjects");
        SceneObject* menuGui = SceneObject::Create("menuGui", menu->transform());
        SceneObject* waypoints = SceneObject::Create("cameraWaypoints", menu->transform());
        SceneObject::Create("MenuCamera", menu->transform())->AddComponent<engine::Camera>();
        SceneObject* garage = SceneObject::Create("GarageObjects");
        SceneObject* play = SceneObject::Create("PlaymodeObjects");
        play->SetActive(false);
        SceneObject* playGui = SceneObject::Create("playmodeGui", play->transform());
        auto* spawner = SceneObject::Create("VehicleSpawner", play->transform())->AddComponent<VehicleSpawner>();
        SceneObject* rig = SceneObject::Create("VehicleCamera", play->transform());
        SceneObject::Create("Camera", rig->transform())->AddComponent<engine::Camera>();
        spawner->activePlayerCamera = rig->AddComponent<VehicleCamera>();
        auto* s = sel->AddComponent<GamemodeSelector>();
        s->MenuObjects = menu;
        s->PlaymodeObjects = play;
        s->GarageObjects = garage;
        s->menuGui = menuGui;
        s->playmodeGui = playGui;
        s->cameraWaypoints = waypoints;
        s->spawner = spawner;
        sel->SetActive(true);
    }

    // Boots from the shipped boot scene until the first map shows its menu.
    void Boot() {
        engine::SceneManager::LoadScene(0);
        engine->PerformSceneLoad();
        Frames(20);
        ASSERT_EQ(Scene(), "GridMap1");
    }
    // Runs frames until the requested load took place (at most 2 s).
    void Settle() { Frames(30); }
    static std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }
    static SessionData& Session() { return *SessionData::Instance.get(); }
    static engine::SceneObject* Group(const std::string& name) { return engine::SceneObject::Find(name); }
};
