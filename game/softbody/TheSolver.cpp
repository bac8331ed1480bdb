/*
 * Runs the beam solver and then the wheel followers for as long as a countdown is above zero. A
 * routine started in OnEnable calls PhysicsStep after each fixed update; WakeMeUp refills the
 * countdown and each step uses some of it up. Once it has run out, the idle time adds up in
 * restSeconds_, which SkinSettling reads.
 */
#include "game/softbody/TheSolver.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/BeamSolver.h"
#include "game/softbody/FollowWheel.h"
#include "game/softbody/SpheresManager.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(TheSolver) {
    t.Field("beamSolver", &TheSolver::beamSolver);
    t.Field("wheels", &TheSolver::wheels);
    t.Field("vehicleComponent", &TheSolver::vehicleComponent);
    t.Field("activeTimer", &TheSolver::activeTimer);
}

void TheSolver::Start() {
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    // Drops the field's initial half second, so the solver begins idle.
    activeTimer = 0;
    // A parked car's nodes and skin rest only while this solver has nothing to do.
    if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) {
        // The car may call this after the solver is gone, so the callback holds a reference and
        // then reports not busy.
        engine::Ref<TheSolver> self(this);
        car->partsBusy = [self] {
            const TheSolver* s = self.get();
            if (!s) return false;
            const SpheresManager* manager = SpheresManager::Instance.get();
            return s->IsWaked() || (manager && manager->isOn);
        };
    }
}

void TheSolver::OnEnable() { loop_ = StartRoutine(StepLoop()); }

void TheSolver::OnDisable() { StopRoutine(loop_); }

engine::Routine TheSolver::StepLoop() {
    for (;;) {
        // Resumes after every FixedUpdate of the step and before the simulation.
        co_await engine::WaitForFixedUpdate();
        // OnEnable can launch the loop before Start has run, so steps wait until Start has set the
        // fields.
        if (started()) PhysicsStep(engine::Time::fixedDeltaTime());
    }
}

void TheSolver::PhysicsStep(float dt) {
    // Refilled on each step, so the solver runs on for a second after editing is switched off.
    if (SpheresManager* manager = SpheresManager::Instance.get(); manager && manager->isOn) activeTimer = 1;
    if (activeTimer <= 0) {
        restSeconds_ += dt;
        return;
    }
    restSeconds_ = 0;
    // Counted down before the distance check, so a far traffic car goes idle too. With steps of
    // 0.02 s, a refill of 1 lasts about 50 steps.
    activeTimer -= dt;
    if (vehicleComponent && vehicleComponent->isPlayerFar) return;

    if (BeamSolver* solver = beamSolver.get()) {
        solver->SolveBeams(dt);
        ++stepsSolved_;
    } else if (!warnedNoBeams_) {
        engine::Log::Error("TheSolver \"", name(), "\": no beamSolver; the car cannot be damaged");
        warnedNoBeams_ = true;
    }
    for (const engine::Ref<FollowWheel>& wheel : wheels)
        if (FollowWheel* w = wheel.get()) w->FollowYellow();
}
