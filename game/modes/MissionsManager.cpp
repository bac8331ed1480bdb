/*
 * Takes one mission from the session's choice to the go signal. Awake creates it from the
 * catalogue and loads it; PreviewMission, PreStartMission and StartMission then act on
 * currentMission and do nothing when there is none. PreviewMission holds the car with its brakes
 * and StartMission lets it go, so the first must be followed by the second for the car to roll
 * freely.
 */
#include "game/modes/MissionsManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/modes/IMissionHelper.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionFlow.h"
#include "game/modes/MissionPopup.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(MissionsManager) {
    t.Field("isDebug", &MissionsManager::isDebug);
    t.Field("checkPointTemplate", &MissionsManager::checkPointTemplate);
    t.Method("PreStartMission", &MissionsManager::PreStartMission);
    t.Method("StartMission", &MissionsManager::StartMission);
}

void MissionsManager::Awake() {
    Instance = this;
    isDebug = false;
    // The manager may come with the gameplay canvas; its missions live in the world, not in
    // screen space.
    if (transform()->parent()) transform()->SetParent(nullptr, false);
    // The detaching above must come first: CreateMission hangs the mission under this transform.
    SessionData* session = SessionData::Instance.get();
    if (!session || session->CurrentGameState == SessionData::GameStates::Menu ||
        session->CurrentMode != SessionData::Modes::Mission)
        return;
    if (CreateMission(session->currentMission)) MissionFlow::ReportStart(session->currentMission);
}

void MissionsManager::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

bool MissionsManager::CreateMission(int index) {
    auto data = GameData::missionsData();
    // Valid indexes run from 0 to size - 1: with 12 missions, 11 passes and 12 is logged and
    // refused.
    if (!data || index < 0 || index >= static_cast<int>(data->missions.size())) {
        engine::Log::Error("no mission ", index, " in the mission list; no mission is played");
        return false;
    }
    const MissionInfo& info = data->missions[static_cast<std::size_t>(index)];
    if (!info.missionTemplate || !info.missionTemplate->root()) {
        engine::Log::Error("mission ", index, " has no mission template; no mission is played");
        return false;
    }
    engine::SceneObject* copy = engine::SceneObject::Instantiate(*info.missionTemplate, transform());
    Mission* mission = copy->GetComponent<Mission>();
    if (!mission) {
        engine::Log::Error("the template of mission ", index, " carries no Mission; no mission is played");
        // The copy has already been made under the manager, so a useless one is removed again.
        engine::SceneObject::Destroy(copy);
        return false;
    }
    // LoadMission depends on both values: it finds the mission through currentMission and its
    // catalogue entry through missionIndex.
    mission->missionIndex = index;
    currentMission = mission;
    copy->SetActive(true);
    LoadMission();
    return true;
}

void MissionsManager::LoadMission() {
    Mission* m = currentMission.get();
    if (!m) return;
    auto data = GameData::missionsData();
    if (data && m->missionIndex >= 0 && m->missionIndex < static_cast<int>(data->missions.size()))
        m->InitMission(data->missions[static_cast<std::size_t>(m->missionIndex)]);
    // Comes after InitMission, so the helper prepares a mission that already has its data; without
    // a catalogue entry the helper still runs.
    if (IMissionHelper* h = m->Helper()) h->PrepareMission();
}

void MissionsManager::PreviewMission() {
    Mission* m = currentMission.get();
    if (!m) return;
    MissionFlow::OpenPause();
    // A popup the mission already has is kept; the one from MissionFlow only fills the gap.
    if (!m->missionPopup) m->missionPopup = MissionFlow::Popup();
    if (m->missionPopup) m->missionPopup->OpenStart();
    m->CameraOn();
    if (vehicle::VehicleController* car = MissionFlow::PlayerCar()) car->brakes.brakeOffThrottle = 1;
}

void MissionsManager::PreStartMission() {
    if (Mission* m = currentMission.get()) m->PreStartMission();
}

void MissionsManager::StartMission() {
    Mission* m = currentMission.get();
    if (!m) return;
    m->StartMission();
    if (vehicle::VehicleController* car = MissionFlow::PlayerCar()) car->brakes.brakeOffThrottle = 0;
    // The helper starts last, after the mission's own start and the brake release.
    if (IMissionHelper* h = m->Helper()) h->StartMission();
}
