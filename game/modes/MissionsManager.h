#pragma once
#include <memory>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Mission;

// The play scene's mission owner: in mission mode it creates the chosen mission from its
// catalogue template and runs it from preview to start.
class MissionsManager : public engine::Behaviour {
    ENGINE_COMPONENT(MissionsManager, engine::Behaviour)
public:
    static inline engine::Ref<MissionsManager> Instance;

    bool isDebug = false;
    engine::Ref<Mission> currentMission;            // the mission of this run, if any
    std::shared_ptr<engine::Template> checkPointTemplate;  // gate placed on every checkpoint

    void Awake() override;
    void OnDestroy() override;

    // Creates the mission of catalogue entry index under the manager and loads it; false (logged)
    // when the entry or its template is missing.
    bool CreateMission(int index);
    // Initialises the mission from its catalogue entry and prepares its helper.
    void LoadMission();
    // The player's car stands at the start: fly-over, start page, car held by its brakes.
    void PreviewMission();
    // The start page's button: camera back behind the car, first checkpoint.
    void PreStartMission();
    // The count-down said go.
    void StartMission();
};
