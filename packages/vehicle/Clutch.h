#pragma once

namespace vehicle {

// The clutch between crank and gearbox. It engages by itself as the engine revs (the driver
// never stalls), can be held open by a clutch input, and is open while a gear is changing.
// Its torque is a stiff coupling of the two speeds, limited by what the plates can carry.
class Clutch {
public:
    float engagementRpm = 3200;   // rpm at which it is fully closed at full throttle
    float torqueCapacity = 240;   // N·m the closed clutch carries before it slips
    float stiffness = 200;        // N·m per rad/s of slip while it holds
    float engagementRate = 6;     // how fast it closes, per second (it opens at once)

    template <class V> void Fields(V& v) {
        v("engagementRpm", engagementRpm);
        v("torqueCapacity", torqueCapacity);
        v("stiffness", stiffness);
        v("engagementRate", engagementRate);
    }

    // --- State ---
    float engagement = 0;  // [0, 1], 1 closed
    float torque = 0;      // N·m taken from the crank last sub-step
    bool slipping = false;

    // Engagement from the crank speed: closes between idle and a throttle-dependent rpm, held
    // open by clutchInput [0, 1] (1 = pedal down) or while the gearbox is changing or in neutral.
    // dt seconds.
    void UpdateEngagement(float engineRpm, float idleRpm, float throttle, float clutchInput, bool open, float dt);
};

} // namespace vehicle
