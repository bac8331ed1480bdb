#pragma once

namespace engine {
class Rigidbody;
}

namespace vehicle {

// Notices a car lying on its side or roof: tipped past `flipOverAngle`, nearly still and with no
// wheel on the ground for `timeout` seconds. FlipOver puts it back on its wheels.
class FlipOverModule {
public:
    float flipOverAngle = 70;  // degrees between the car's up and the world's up
    float timeout = 1;         // seconds the car must lie like that
    float maxSpeed = 2;        // m/s: faster than this it is still tumbling, not lying

    template <class V> void Fields(V& v) {
        v("flipOverAngle", flipOverAngle);
        v("timeout", timeout);
        v("maxSpeed", maxSpeed);
    }

    // --- State ---
    bool flippedOver = false;

    // Once per step: the angle (degrees) between car up and world up, speed (m/s) and whether
    // any wheel touches the ground. dt in seconds.
    void Update(float dt, float tiltDegrees, float speed, bool anyWheelGrounded);
    // Turns the body upright about its heading, lifted by `lift` metres, and stops it.
    void FlipOver(engine::Rigidbody& body, float lift = 1);

private:
    float timer_ = 0;
};

} // namespace vehicle
