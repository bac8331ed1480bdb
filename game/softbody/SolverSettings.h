#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// The one tuning object of the soft-body solver for a running game. Placed in the first scene, it
// survives scene loads; a second copy brought by a later scene destroys itself.
class SolverSettings : public engine::Behaviour {
    ENGINE_COMPONENT(SolverSettings, engine::Behaviour)
public:
    // The single live settings object (empty until one was created).
    static engine::Ref<SolverSettings> Instance;

    int iterations = 10;         // solver iteration count given to every node's rigid body
    float deltaToFix = 0.01f;    // not read by any behaviour
    float collisionMass = 5;     // joint connected mass scale after a contact start
    float stayMass = 5;          // joint connected mass scale during a persisting contact
    float minDist = 0.3f;        // shortest beam rest length, fraction of the authored length
    float pushCoeff = 0.6f;      // compression ratio below which a beam yields
    bool EXPERIMENTAL = false;   // jointless node mode
    bool try1 = true;            // contact rule 1: grazing contacts stiffen to 100
    bool try2 = false;           // contact rule 2: grazing contacts stiffen to 15
    bool try3 = false;           // contact rule 3: oblique contacts stiffen to 50 / 15

    // The live Instance, or the default values (with one logged error) when the scene has none.
    static const SolverSettings& InstanceOrDefaults();

    // Becomes Instance, or destroys its object when one exists; detaches and survives scene loads.
    void Awake() override;
    void OnDestroy() override;
};
