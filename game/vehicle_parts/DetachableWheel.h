#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

// A wheel that tears off when the node it hangs on (its parent, the pivot that follows the node)
// is pushed far enough: the tyre falls free and is hidden three seconds later, and the wheel
// controller beside it stops being a wheel.
class DetachableWheel : public engine::Behaviour {
    ENGINE_COMPONENT(DetachableWheel, engine::Behaviour)
public:
    static constexpr int kStepsToAct = 3;       // consecutive steps beyond the distance
    static constexpr float kLooseMass = 35;     // kg of the fallen tyre
    static constexpr float kHideDelay = 3;      // s from tearing off to hiding the tyre

    bool detached = false;
    engine::Ref<engine::SceneObject> col;      // the tyre's loose collider, on when it falls
    engine::Ref<engine::SceneObject> visual;   // the tyre, taken from the wheel controller
    float minCrashDistance = 0.4f;             // m of node travel that tears the wheel off
    int framesOfDetauch = 0;
    engine::Vector3 cachedPos{};               // the parent's local rest position

    // Tears the wheel off (once).
    void DetachMe();

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Routine HideTyre();
};
