/*
 * Takes a snapshot of a car's engine smoke, fire and sparks and turns it into JSON. Of reads the
 * effect components as they stand, so it belongs at the end of a run; what a missing component
 * would supply keeps its default.
 */
#include "game/lab/EffectsReport.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle_parts/CarSmoke.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/vehicle/VehicleController.h"

EffectsReport EffectsReport::Of(const engine::SceneObject& car, float startTime) {
    EffectsReport r;
    if (const CarSmoke* smoke = car.GetComponentInChildren<CarSmoke>(true)) {
        // A negative time means it has not happened, so the field stays at -1. Smoke at 12.5 with
        // a start of 10 gives 2.5.
        if (smoke->smokeTime() >= 0) r.smokeAt = smoke->smokeTime() - startTime;
        if (smoke->fireTime() >= 0) r.fireAt = r.wreckedAt = smoke->fireTime() - startTime;
        // The divisor is the squared distance: 0.01 against a minCrashDistance of 0.2 gives 0.25.
        r.engineDamage = std::min(1.0f, smoke->maxMagnitude / (smoke->minCrashDistance * smoke->minCrashDistance));
        r.smokeShown = smoke->smoke && smoke->smoke->activeInHierarchy();
        r.flameShown = smoke->flame && smoke->flame->activeInHierarchy();
    }
    if (const Sparkles* sparks = car.GetComponent<Sparkles>()) {
        r.contactSparkEmitters = static_cast<int>(sparks->contactSparkeList.size());
        r.scratchSparkEmitters = static_cast<int>(sparks->scratchSparkeList.size());
        // Empty entries count as emitters above but add no live sparks.
        for (const auto* list : {&sparks->contactSparkeList, &sparks->scratchSparkeList})
            for (const auto& ps : *list)
                if (ps) r.liveSparks += ps->particleCount();
    }
    return r;
}

nlohmann::json EffectsReport::ToJson() const {
    return {{"engine", {{"smokeAt", smokeAt}, {"fireAt", fireAt}, {"wreckedAt", wreckedAt}, {"damage", engineDamage},
                        {"smokeShown", smokeShown}, {"flameShown", flameShown}}},
            {"sparks", {{"contactEmitters", contactSparkEmitters}, {"scratchEmitters", scratchSparkEmitters}, {"live", liveSparks}}}};
}
