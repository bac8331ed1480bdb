#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// A rock fall: once activated, each of the first three spawn places drops a random rock every
// 1.5 to 2 s. Each rock is removed again after rockLifetime seconds, so a long run never piles
// up rocks without end.
class RockSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(RockSpawner, engine::Behaviour)
public:
    bool isActivated = false;
    std::vector<engine::Ref<engine::Transform>> spawns;      // drop places, at least 3
    std::vector<std::shared_ptr<engine::Template>> rockTemplates;
    engine::Ref<engine::SceneObject> dust;                   // dust cloud shown while falling
    float rockLifetime = 12;  // seconds of game time a dropped rock stays, > 0

    void Start() override;
    // Starts the fall: sound, and dust above the lowest graphics quality.
    void ActivateMe();

private:
    engine::Routine SpawnLoop(int spawnIndex);
};
