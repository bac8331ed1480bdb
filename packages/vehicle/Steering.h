#pragma once

namespace vehicle {

// Turns the driver's steering input into a wheel angle. The wheels follow the input at a limited
// rate, and the largest angle shrinks as the car goes faster, so a full lock at speed turns the
// car less sharply than at a walk. The range is measured from the direction the car actually
// travels, so in a slide the wheels line up with the slide by themselves (as caster makes them)
// and the driver can still countersteer fully.
class Steering {
public:
    float maximumSteerAngle = 34;        // degrees at rest
    float highSpeedSteerFactor = 0.28f;  // share of the largest angle left at highSpeedReference
    float highSpeedReference = 38;       // m/s where the shrinking stops
    float degreesPerSecond = 220;        // how fast the wheels turn toward the wanted angle

    template <class V> void Fields(V& v) {
        v("maximumSteerAngle", maximumSteerAngle);
        v("highSpeedSteerFactor", highSpeedSteerFactor);
        v("highSpeedReference", highSpeedReference);
        v("degreesPerSecond", degreesPerSecond);
    }

    // --- State ---
    float angle = 0;  // degrees, positive to the right

    // Largest angle (degrees) at a speed (m/s, sign ignored).
    float MaxAngleAt(float speed) const;
    // Moves `angle` toward input [-1, 1] × the largest angle at this speed, measured from the slip
    // angle (degrees between heading and travel, positive when the car travels to the right of its
    // nose); returns it. dt seconds.
    float Update(float input, float speed, float dt, float slipAngle = 0);
};

} // namespace vehicle
