#pragma once
#include <cstdint>
#include <vector>

#include "packages/vehicle/LocalEvent.h"
#include "packages/vehicle/TransmissionType.h"

namespace vehicle {

// The gearbox: forward and reverse ratios, a final drive, gear changes that take time, and in
// automatic mode (the vehicle's transmission type) the choice of gear from the rpm the wheels would give. Gears are numbered
// -1 (first reverse) and below, 0 neutral, 1 and up forward.
//
// Damage in [0, 1] makes changes slower, wastes more power, and makes some changes fail: the
// gearbox then drops into neutral with a grind and the change has to be made again (the
// automatic does so itself after a pause).
class Transmission {
public:
    std::vector<float> forwardGears = {3.45f, 2.05f, 1.40f, 1.05f, 0.84f};
    std::vector<float> reverseGears = {3.30f};  // magnitudes; reverse turns the wheels backwards
    float finalGearRatio = 4.1f;
    float efficiency = 0.92f;           // share of torque that reaches the wheels
    float shiftDuration = 0.25f;        // seconds the clutch stays open for a change
    float postShiftBan = 0.6f;          // seconds after a change before the automatic changes again
    float upshiftRpm = 6200;            // automatic: change up here at full throttle...
    float lightUpshiftRpm = 2600;       // ...and here at light throttle
    float downshiftRpm = 3200;          // automatic: change down here at full throttle...
    float lightDownshiftRpm = 1300;     // ...and here at light throttle
    float reverseSelectDelay = 0.3f;    // automatic: seconds held at rest before reverse or drive is taken
    bool brakeSelectsReverse = true;    // automatic: the brake held at rest takes reverse
    float damage = 0;                   // [0, 1]
    float damageShiftFailure = 0.6f;    // chance of a failed change at damage 1
    std::uint32_t failureSeed = 7;      // seeds the failed-change rolls (deterministic per car)

    template <class V> void Fields(V& v) {
        v("forwardGears", forwardGears);
        v("reverseGears", reverseGears);
        v("finalGearRatio", finalGearRatio);
        v("efficiency", efficiency);
        v("shiftDuration", shiftDuration);
        v("postShiftBan", postShiftBan);
        v("upshiftRpm", upshiftRpm);
        v("lightUpshiftRpm", lightUpshiftRpm);
        v("downshiftRpm", downshiftRpm);
        v("lightDownshiftRpm", lightDownshiftRpm);
        v("reverseSelectDelay", reverseSelectDelay);
        v("brakeSelectsReverse", brakeSelectsReverse);
        v("damage", damage);
        v("damageShiftFailure", damageShiftFailure);
        v("failureSeed", failureSeed);
    }

    // --- State ---
    int gear = 1;             // engaged (or being engaged) gear
    bool isShifting = false;  // the clutch is open for a change
    int failedShifts = 0;     // changes that ended in neutral because of damage

    // Raised when a change starts (from, to) and when one fails (the gear it was going to).
    LocalEvent<int, int> onShift;
    LocalEvent<int> onShiftFailed;

    int ForwardGearCount() const { return static_cast<int>(forwardGears.size()); }
    int ReverseGearCount() const { return static_cast<int>(reverseGears.size()); }
    // Ratio of a gear, negative for reverse, 0 for neutral or a gear that does not exist.
    float GearRatio(int g) const;
    // Crank turns per wheel turn now: gear times final drive; 0 while changing or in neutral.
    float TotalRatio() const;
    // Efficiency with damage.
    float Efficiency() const;
    // Seconds a change takes with damage.
    float ShiftDuration() const;

    void SetDamage(float value);
    // Starts a change into g (clamped to the gears that exist); nothing when already there.
    void ShiftInto(int g);
    void ShiftUp() { ShiftInto(gear + 1); }
    void ShiftDown() { ShiftInto(gear - 1); }

    // What the automatic needs each step.
    struct Drive {
        float wheelRpm = 0;       // driven wheels' mean rpm (signed, forward positive)
        float forwardSpeed = 0;   // m/s, signed
        float throttleInput = 0;  // driver's throttle pedal [0, 1], before any reverse swap
        float brakeInput = 0;     // driver's brake pedal [0, 1], before any reverse swap
        TransmissionType type = TransmissionType::Automatic;
    };
    // Once per physics step: change timers, and the automatic's choice of gear.
    void Update(float dt, const Drive& drive);

private:
    void FinishShift();
    float RandomValue();

    int targetGear_ = 1;
    float shiftTimer_ = 0;
    float banTimer_ = 0;
    float holdTimer_ = 0;
    bool failing_ = false;
    std::uint32_t rng_ = 0;
};

} // namespace vehicle
