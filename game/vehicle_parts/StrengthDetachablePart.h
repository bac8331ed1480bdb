#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/vehicle_parts/DetachablePartType.h"
#include "packages/carkit/CarJointRecord.h"

namespace engine {
class Collider;
class ConfigurableJoint;
class Rigidbody;
class Transform;
}
namespace destruction {
class Destructible;
}

// A panel of a car that the car controller kit runs (not a soft body): it hangs on a joint and
// has a strength budget that hits use up. At the loose point it swings as its joint allows, at
// the detach point a breakable panel tears off and is switched off a few seconds later. Repair
// puts it back as it was.
class StrengthDetachablePart : public engine::Behaviour {
    ENGINE_COMPONENT(StrengthDetachablePart, engine::Behaviour)
public:
    static constexpr float kImpulseFactor = 5;  // strength lost per unit of impulse

    engine::Ref<engine::ConfigurableJoint> joint;
    carkit::CarJointRecord jointProperties;     // the joint as made, saved before the first frame
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<engine::Transform> COM;         // centre of mass of the panel
    engine::Ref<engine::Collider> partCollider;
    DetachablePartType partType = DetachablePartType::Hood;
    bool lockAtStart = true;
    float strength = 100;
    float orgStrength = 100;
    bool isBreakable = true;
    bool broken = false;
    bool damaged = false;
    int loosePoint = 35;
    int detachPoint = 0;
    float deactiveAfterSeconds = 5;
    engine::Vector3 addTorqueAfterLoose{};
    bool dontAffectVehiclePhysics = true;       // the joint's connected mass scale 0 (else 1)
    std::vector<engine::Ref<destruction::Destructible>> destructibles;

    // The car took a hit of this impulse: strength goes down by impulse × 5, shared with the
    // destructibles, and the panel comes loose or off at its points (the HUD's message feed says
    // name + " damaged" / " destroyed"). Nothing once torn off.
    void OnCollision(float impulse);
    // The car was repaired: the panel is back on the car, held, at full strength.
    void OnRepair();
    // Tears the panel off at once (when breakable).
    void Disassemble();
    // Loose or torn off by the strength left (also every frame).
    void CheckJoint();
    // Authoring: a "COM" child, a joint to the car controller's body and the collider, when missing.
    void Setup();

    void Start() override;
    void Update() override;

private:
    engine::Routine LockSoon();
    engine::Routine DeactivateLater();

    engine::Ref<engine::Transform> origParent_;   // where the panel hangs, for repair
    engine::Vector3 origLocalPosition_{};
    engine::Quaternion origLocalRotation_ = engine::Quaternion::identity();
    bool ready_ = false;  // set up with a joint
};
