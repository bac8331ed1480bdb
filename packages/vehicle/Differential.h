#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

namespace vehicle {

// Splits drive torque between the two wheels of a driven axle. Open: equal torque, each wheel
// free to turn at its own speed. Locked: both wheels held to one speed. Limited slip: open, but
// a speed difference is resisted up to a preload plus a share of the drive torque.
class Differential {
public:
    enum class Type { Open = 0, Locked = 1, LimitedSlip = 2 };

    Type type = Type::Open;
    float preload = 40;      // N·m of locking a limited-slip differential always has
    float biasRatio = 0.6f;  // extra locking per N·m of drive torque (limited slip)
    float stiffness = 400;   // N·m per rad/s of speed difference while it locks

    template <class V> void Fields(V& v) {
        v("type", type);
        v("preload", preload);
        v("biasRatio", biasRatio);
        v("stiffness", stiffness);
    }

    // Torque (N·m) that moves from wheel a to wheel b this sub-step (positive slows a, speeds b),
    // given their spin (rad/s) and inertia (kg·m²), and the axle's drive torque (N·m).
    float LockingTorque(float h, float spinA, float inertiaA, float spinB, float inertiaB, float driveTorque) const;
};

} // namespace vehicle

template <> struct engine::EnumNames<vehicle::Differential::Type> {
    static std::vector<std::string> names() { return {"Open", "Locked", "LimitedSlip"}; }
};
