#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
}

// Watches one crash-lab car through a run: the car body's largest deceleration over one physics
// step, and the kinetic energy of the whole car (body and nodes) lost since the run began.
class CrashRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(CrashRecorder, engine::Behaviour)
public:
    // --- State ---
    float peakDeceleration = 0;  // m/s², the body's largest velocity change over one step, per second
    float startEnergy = -1;      // J, the car's kinetic energy at the first step (below 0: none yet)
    float energy = 0;            // J, the car's kinetic energy now

    // Joules the crash took: kinetic energy at the start less kinetic energy now (0 or more).
    float EnergyTaken() const;

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Vector3 lastVelocity_{};
    bool seen_ = false;
    // The car's bodies in hierarchy order, gathered again whenever the car's subtree changed.
    std::vector<engine::Ref<engine::Rigidbody>> bodies_;
    std::vector<engine::Rigidbody*> gathered_;  // scratch for gathering them
    std::uint64_t bodiesTree_ = 0;
    bool bodiesGathered_ = false;
};
