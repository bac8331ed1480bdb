#pragma once
#include "engine/core/Component.h"

class Mission;

// A trigger volume of a mission that fires once, for the player's car (or, with isForEnemy, for
// any other car) when one of the car's contact nodes enters it. Its own marker mesh is hidden.
class MissionTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(MissionTrigger, engine::Behaviour)
public:
    bool isForEnemy = false;  // false: the player's car; true: any other car
    bool isTriggered = false; // fired already

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // What firing does; nothing in the base.
    virtual void Action() {}

protected:
    // The mission this trigger belongs to (the nearest above it), or null.
    Mission* ParentMission() const;
};
