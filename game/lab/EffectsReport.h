#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class SceneObject;
}

// The engine state and the sparks of one crash-lab car: when (seconds from the start of the run)
// the engine began to smoke, to burn and the car counted as wrecked (below 0: never), the
// engine's damage, and the spark emitters that exist and the sparks alive at the end.
struct EffectsReport {
    float smokeAt = -1;
    float fireAt = -1;
    float wreckedAt = -1;
    float engineDamage = 0;   // 0..1, as handed to the vehicle's engine
    bool smokeShown = false;  // the smoke effect is on at the end
    bool flameShown = false;  // the flame effect is on at the end
    int contactSparkEmitters = 0;
    int scratchSparkEmitters = 0;
    int liveSparks = 0;

    // The car's effects now; `startTime` is the physics clock when the run began.
    static EffectsReport Of(const engine::SceneObject& car, float startTime);
    nlohmann::json ToJson() const;
};
