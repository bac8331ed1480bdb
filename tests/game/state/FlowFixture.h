#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/VehicleSpawner.h"
#include "game/state/StateFixture.h"
#include "packages/services/AdsManager.h"

// The shipped boot scene, canvases and maps, with a preference store of their own.
class FlowFixture : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        ResetFlow();
    }
    void TearDown() override {
        engine.reset();
        ResetFlow();
        StateFixture::TearDown();
    }
    static void ResetFlow() {
        services::AdsManager::Reset();
        GameData::rateRequested.RemoveAllListeners();
    }

    // Boots from the shipped boot scene until the first map shows its menu.
    void Boot() {
        engine::SceneManager::LoadScene(0);
        engine->PerformSceneLoad();
        Frames(20);
        ASSERT_EQ(Scene(), "GridMap1");
    }
    // Runs frames until a requested load took place and the new scene started (0.6 s).
    void Settle() { Frames(30); }
    static std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }
    static SessionData& Session() { return *SessionData::Instance.get(); }
    static engine::SceneObject* Group(const std::string& name) { return engine::SceneObject::Find(name); }
};
