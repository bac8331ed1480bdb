#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "packages/vehicle/TyreFriction.h"

namespace vehicle {

// One wheel of a vehicle. Its object is the top of the suspension: the wheel hangs below it along
// the object's down axis, found by a cast against the ground-detection layers each physics step.
// The vehicle controller drives it (steer, drive and brake torque); the wheel works out its spin,
// its tyre forces and its skid flags. Switched off, it stops being a wheel: no cast, no forces.
class WheelController : public engine::Behaviour {
    ENGINE_COMPONENT(WheelController, engine::Behaviour)
public:
    float radius = 0.31f;              // m
    float width = 0.2f;                // m
    float inertia = 1.1f;              // kg·m² of wheel and tyre about the axle
    float springLength = 0.22f;        // m of suspension travel
    float springStiffness = 36000;     // N/m
    float damperStiffness = 2900;      // N per m/s of suspension speed
    float rollingResistance = 0.013f;  // share of the load that resists rolling
    bool useSphereCast = false;        // find the ground with a sphere of the wheel's radius
    engine::LayerMask groundDetectionMask = DefaultGroundMask();
    float steerCoefficient = 0;        // share of the steering angle this wheel takes (front 1)
    float powerCoefficient = 0;        // share of drive torque (driven wheels > 0)
    float brakeCoefficient = 1;        // share of the service brake
    float handbrakeCoefficient = 0;    // share of the handbrake (rear 1)
    int axle = 0;                      // wheels of one axle share a differential (0 front)
    TyreFriction tyre;
    float lateralSkidSpeed = 1.2f;       // m/s of sideways slide before it counts as skidding
    float longitudinalSkidSpeed = 2.0f;  // m/s of spin or lock before it counts as skidding
    engine::Ref<engine::SceneObject> visual;             // turns with the wheel; under this object
    engine::Ref<engine::SceneObject> nonRotatingVisual;  // steers and rides but does not spin
    float damage = 0;                  // [0, 1]: less grip and a wobble
    bool motionVectors = true;         // renderer motion vectors of the visual

    // Every layer except the car bodies, loose parts and "Ignore Raycast".
    static engine::LayerMask DefaultGroundMask();

    // --- State, worked out each physics step ---
    bool isGrounded = false;
    bool isSkiddingLaterally = false;
    bool isSkiddingLongitudinally = false;
    float angularVelocity = 0;   // rad/s, positive rolling forward
    float steerAngle = 0;        // degrees, positive right
    float compression = 0;       // m the spring is pushed in, [0, springLength]
    float load = 0;              // N of normal force on the tyre
    float slipRatio = 0;         // (spin speed - ground speed) / ground speed
    float slipAngle = 0;         // degrees
    float forwardSlipSpeed = 0;  // m/s, tread speed minus ground speed
    float sideSlipSpeed = 0;     // m/s, sideways ground speed at the contact
    float driveTorque = 0;       // N·m given by the powertrain, last sub-step
    float brakeTorque = 0;       // N·m set by the controller for this step
    float spinAngle = 0;         // degrees the visual has turned, [0, 360)
    engine::Vector3 longitudinalForce;  // N of tyre force this step, world
    engine::Vector3 lateralForce;       // N, world
    engine::Vector3 suspensionForce;    // N, world
    engine::Vector3 hitPoint;
    engine::Vector3 hitNormal = engine::Vector3::up();

    float Rpm() const;
    // Grip left after damage, in [0.6, 1].
    float DamageGripFactor() const;
    void SetDamage(float value);

    // --- Tyre step (the controller runs these in order each physics step) ---
    // Ground speeds at the contact along the wheel's rolling and right axes (m/s), normal load (N)
    // and the ground's friction coefficient; load 0 for a wheel in the air.
    void BeginTyreStep(float forwardSpeed, float sideSpeed, float normalLoad, float groundFriction);
    // One sub-step of h seconds with the powertrain's drive torque (N·m).
    void StepSpin(float h, float drive);
    // Averages the sub-steps into the step's forces along the axes (N) and sets the skid flags.
    void EndTyreStep(float& forwardForce, float& sideForce);
    // Largest rolling-direction force (N) the tyre can give this step, at its grip peak.
    float PeakForce() const;
    // Torque (N·m) the ground put on the wheel in the last sub-step (load on the driveline).
    float ReactionTorque() const { return reactionTorque_; }

    void Update() override;
    void OnDisable() override;

private:
    float TyreForceX(float spin) const;

    // The tyre's curve constants, worked out again only when the tyre's numbers change.
    void RefreshShape();
    TyreFriction::Shape shape_;
    float shapeOf_[3] = {};  // peakSlip, peakSlipAngle, slidingFriction they were worked out from
    bool shapeKnown_ = false;
    float vx_ = 0, vy_ = 0, maxForce_ = 0;
    // Of the step too: the speed slip is measured against, and the sideways slip over its peak.
    float slipSpeed_ = 1, sideSlip_ = 0;
    // And the rolling-direction force of a wheel that does not turn.
    float restForceX_ = 0;
    float sumFx_ = 0, sumFy_ = 0;
    int subSteps_ = 0;
    float reactionTorque_ = 0;
    // The last sub-step of this step: what it started from and where it ended.
    struct SubStep {
        bool valid = false;
        float h = 0, drive = 0, from = 0, friction = 0;
        float to = 0, fx = 0, fy = 0;
    };
    SubStep repeat_;
    // A visual's pose as last written and its transform's change count just after: while neither
    // changes (a parked car), the visual is left alone.
    struct Placed {
        engine::Vector3 position;
        engine::Quaternion rotation;
        unsigned changeCount = ~0u;
    };
    static void Place(engine::Transform& t, const engine::Vector3& p, const engine::Quaternion& r, Placed& last);
    Placed visualPlaced_, nonRotatingPlaced_;
};

} // namespace vehicle
