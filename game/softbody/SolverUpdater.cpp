/*
 * Looks up the active vehicle's solver and skin points on enable, then steps that solver from
 * Update. The lookup is not repeated while enabled, so a change of active vehicle is noticed at
 * the next enable.
 */
#include "game/softbody/SolverUpdater.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/TheSolver.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(SolverUpdater) {
    t.Field("theSolver", &SolverUpdater::theSolver);
    t.Field("spheres", &SolverUpdater::spheres);
}

void SolverUpdater::OnEnable() {
    vehicle::VehicleController* active = vehicle::VehicleController::Active();
    if (!active) {
        engine::Log::Warning("SolverUpdater: no active vehicle; nothing to drive");
        return;
    }
    theSolver = active->GetComponentInChildren<TheSolver>(true);
    spheres.clear();
    for (OrangeSphere* s : active->gameObject()->GetComponentsInChildren<OrangeSphere>(true)) spheres.emplace_back(s);
    engine::Log::Info("SolverUpdater: ", spheres.size(), " skin points");
}

void SolverUpdater::Update() {
    // PhysicsStep also takes dt off the solver's activeTimer, so with both drivers running a
    // refill of 1 is used up in about half a second.
    if (TheSolver* solver = theSolver.get()) solver->PhysicsStep(engine::Time::deltaTime());
}
