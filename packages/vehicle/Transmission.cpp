/*
 * Runs gear changes as timed states and chooses gears for the automatic. ShiftInto starts a change
 * and decides at once whether it will fail; Update counts the time down and FinishShift applies
 * the outcome. While a change runs, the gear field already names the new gear but TotalRatio gives
 * 0. Update first serves a running change, then selection at rest, then changes on the move.
 */
#include "packages/vehicle/Transmission.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

float Transmission::GearRatio(int g) const {
    if (g > 0 && g <= ForwardGearCount()) return forwardGears[g - 1];
    // Reverse ratios are stored as positive magnitudes, so gear -1 with 3.30 gives -3.30.
    if (g < 0 && -g <= ReverseGearCount()) return -reverseGears[-g - 1];
    return 0;
}

float Transmission::TotalRatio() const { return isShifting ? 0.0f : GearRatio(gear) * finalGearRatio; }

float Transmission::Efficiency() const { return std::clamp(efficiency, 0.0f, 1.0f) * (1.0f - 0.3f * damage); }

// Full damage triples the time: 0.25 s becomes 0.75 s.
float Transmission::ShiftDuration() const { return std::max(0.0f, shiftDuration) * (1.0f + 2.0f * damage); }

void Transmission::SetDamage(float value) { damage = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : damage; }

void Transmission::ShiftInto(int g) {
    g = std::clamp(g, -ReverseGearCount(), ForwardGearCount());
    if (g == (isShifting ? targetGear_ : gear)) return;
    const int from = gear;
    targetGear_ = g;
    // Neutral needs no synchronising: it is there at once.
    if (g == 0) {
        gear = 0;
        isShifting = false;
        banTimer_ = 0;
        onShift.Invoke(from, 0);
        return;
    }
    // The roll lies in [0, 1), so with damage 0 a change cannot fail. The result waits in failing_
    // until the shift time is over.
    failing_ = RandomValue() < damage * std::clamp(damageShiftFailure, 0.0f, 1.0f);
    gear = g;
    isShifting = true;
    shiftTimer_ = ShiftDuration();
    onShift.Invoke(from, g);
}

void Transmission::FinishShift() {
    isShifting = false;
    banTimer_ = postShiftBan;
    if (failing_) {
        failing_ = false;
        ++failedShifts;
        const int wanted = gear;
        gear = 0;
        targetGear_ = 0;
        // The automatic waits as long again before it tries once more.
        banTimer_ = postShiftBan + ShiftDuration();
        onShiftFailed.Invoke(wanted);
    }
}

float Transmission::RandomValue() {
    // A xorshift generator stays at 0 forever once its state is 0, so a zero seed is replaced by
    // 1.
    if (rng_ == 0) rng_ = failureSeed ? failureSeed : 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // 24 bits fit a float exactly, which keeps the result below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void Transmission::Update(float dt, const Drive& d) {
    if (isShifting) {
        shiftTimer_ -= dt;
        if (shiftTimer_ <= 0) FinishShift();
        return;
    }
    banTimer_ = std::max(0.0f, banTimer_ - dt);
    if (d.type != TransmissionType::Automatic) return;

    const float throttle = std::clamp(d.throttleInput, 0.0f, 1.0f);
    const float brake = std::clamp(d.brakeInput, 0.0f, 1.0f);
    const bool atRest = std::fabs(d.forwardSpeed) < 0.6f;

    // Direction: at rest, the brake held alone selects reverse, the throttle alone selects drive.
    if (brakeSelectsReverse && atRest && gear >= 0 && brake > 0.1f && throttle < 0.05f) {
        holdTimer_ += dt;
        if (holdTimer_ >= reverseSelectDelay) {
            holdTimer_ = 0;
            ShiftInto(-1);
        }
        return;
    }
    if (atRest && gear <= 0 && throttle > 0.1f && brake < 0.05f) {
        holdTimer_ += dt;
        // Leaving neutral needs no wait; leaving reverse needs the pedal held for the full delay.
        if (holdTimer_ >= (gear == 0 ? 0.0f : reverseSelectDelay)) {
            holdTimer_ = 0;
            ShiftInto(1);
        }
        return;
    }
    holdTimer_ = 0;
    // The ban holds back only the choices below, as the selections at rest have already returned.
    if (banTimer_ > 0) return;

    // Rolling in neutral (after a failed change): take the gear that suits the speed.
    auto rpmIn = [&](int g) { return d.wheelRpm * GearRatio(g) * finalGearRatio; };
    // Thresholds slide with the throttle. At half throttle the defaults give 4400 rpm for changing
    // up and 2250 for changing down.
    const float up = lightUpshiftRpm + (upshiftRpm - lightUpshiftRpm) * throttle;
    const float down = lightDownshiftRpm + (downshiftRpm - lightDownshiftRpm) * throttle;
    if (gear == 0) {
        if (atRest) return;
        if (d.forwardSpeed < 0) {
            ShiftInto(-1);
            return;
        }
        // Climbs from first gear until the rpm is no longer above the upshift point, or the top
        // gear is reached.
        int best = 1;
        while (best < ForwardGearCount() && rpmIn(best) > up) ++best;
        ShiftInto(best);
        return;
    }
    if (gear < 0) return;

    // Forward gears: judge by the rpm the wheels give in each gear, so a slipping launch
    // does not change up early.
    const float now = rpmIn(gear);
    // The margins stop the box from hunting between two gears. At half throttle, 4500 rpm in
    // second would be about 3073 in third, above 2250 + 150, so it changes up.
    if (gear < ForwardGearCount() && now > up && rpmIn(gear + 1) > down + 150.0f) {
        ShiftInto(gear + 1);
    } else if (gear > 1 && now < down && rpmIn(gear - 1) < up - 300.0f) {
        ShiftInto(gear - 1);
    }
}

} // namespace vehicle
