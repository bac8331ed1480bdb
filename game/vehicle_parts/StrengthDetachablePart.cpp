/*
 * Wears down a jointed panel's strength and acts on two thresholds. Start records the joint and
 * the hanging pose, then sets ready_; without a joint ready_ stays false, and hits, checks and
 * repairs do nothing. OnCollision, Disassemble and Update all go through CheckJoint, which alone
 * frees or destroys the joint. OnRepair uses what Start recorded to rebuild a torn-off panel, or
 * locks a loose one again.
 */
#include "game/vehicle_parts/StrengthDetachablePart.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/ui/MessagesManager.h"
#include "packages/destruction/Destructible.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(StrengthDetachablePart) {
    t.Field("COM", &StrengthDetachablePart::COM);
    t.Field("partCollider", &StrengthDetachablePart::partCollider);
    t.Field("partType", &StrengthDetachablePart::partType);
    t.Field("lockAtStart", &StrengthDetachablePart::lockAtStart);
    t.Field("strength", &StrengthDetachablePart::strength);
    t.Field("orgStrength", &StrengthDetachablePart::orgStrength);
    t.Field("isBreakable", &StrengthDetachablePart::isBreakable);
    t.Field("broken", &StrengthDetachablePart::broken);
    t.Field("damaged", &StrengthDetachablePart::damaged);
    t.Field("loosePoint", &StrengthDetachablePart::loosePoint);
    t.Field("detachPoint", &StrengthDetachablePart::detachPoint);
    t.Field("deactiveAfterSeconds", &StrengthDetachablePart::deactiveAfterSeconds);
    t.Field("addTorqueAfterLoose", &StrengthDetachablePart::addTorqueAfterLoose);
    t.Field("dontAffectVehiclePhysics", &StrengthDetachablePart::dontAffectVehiclePhysics);
    t.Field("destructibles", &StrengthDetachablePart::destructibles);
    t.Method("OnRepair", &StrengthDetachablePart::OnRepair);
    t.Method("Disassemble", &StrengthDetachablePart::Disassemble);
    t.Method("Setup", &StrengthDetachablePart::Setup);
}

void StrengthDetachablePart::Start() {
    joint = GetComponent<engine::ConfigurableJoint>();
    rigid = GetComponent<engine::Rigidbody>();
    // The strength set at this point is what OnRepair restores; it replaces whatever orgStrength
    // held before.
    orgStrength = strength;
    if (!partCollider) partCollider = GetComponentInChildren<engine::Collider>(true);
    engine::ConfigurableJoint* j = joint.get();
    if (!j) {
        engine::Log::Warning("Configurable Joint not found for ", gameObject()->name, "!");
        SetEnabled(false);
        return;
    }
    origParent_ = transform()->parent();
    origLocalPosition_ = transform()->localPosition();
    origLocalRotation_ = transform()->localRotation();
    if (engine::Rigidbody* body = rigid.get()) {
        body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        if (const engine::Transform* com = COM.get()) body->SetCenterOfMass(transform()->InverseTransformPoint(com->position()));
    }
    j->connectedMassScale = dontAffectVehiclePhysics ? 0.0f : 1.0f;
    // Saved while the joint still has its own motions: LockSoon locks it only after a fixed step,
    // and CheckJoint later needs the unlocked motions to let the panel swing.
    jointProperties = carkit::CarJointRecord::Save(*j);
    if (lockAtStart) StartRoutine(LockSoon());
    for (const auto& ref : destructibles)
        if (destruction::Destructible* d = ref.get()) d->deactivateOnDestroy = true;
    ready_ = true;
}

engine::Routine StrengthDetachablePart::LockSoon() {
    co_await engine::WaitForFixedUpdate();
    if (engine::ConfigurableJoint* j = joint.get()) carkit::CarJointRecord::Lock(*j);
}

void StrengthDetachablePart::OnCollision(float impulse) {
    if (broken || !ready_) return;
    impulse *= kImpulseFactor;
    // With the default values a hit of 4 costs 20 and takes 100 to 80, still held; a further hit
    // of 10 leaves 30, under the loose point of 35. The floor of 0 still meets a detach point of
    // 0.
    strength = std::max(0.0f, strength - impulse);
    for (const auto& ref : destructibles)
        if (destruction::Destructible* d = ref.get()) d->ApplyDamage(impulse);
    CheckJoint();
}

void StrengthDetachablePart::CheckJoint() {
    if (broken || !ready_) return;
    engine::ConfigurableJoint* j = joint.get();
    // Tear-off is tested first because a strength of 0 is also below the default loose point. A
    // panel that is not breakable falls through and can only come loose.
    if (isBreakable && strength <= static_cast<float>(detachPoint)) {
        if (!j) return;
        broken = true;
        MessagesManager::Notify(gameObject()->name + " destroyed", MessagesManager::MessageType::Critical);
        engine::SceneObject::Destroy(j);
        joint = nullptr;
        transform()->SetParent(nullptr, true);
        StartRoutine(DeactivateLater());
    } else if (strength <= static_cast<float>(loosePoint)) {
        // The flag limits the message to once per repair, while the motions are restored on every
        // check for as long as the panel is loose.
        if (!damaged) {
            damaged = true;
            MessagesManager::Notify(gameObject()->name + " damaged", MessagesManager::MessageType::Damaged);
        }
        if (j) jointProperties.RestoreMotions(*j);
    }
}

engine::Routine StrengthDetachablePart::DeactivateLater() {
    co_await engine::WaitForSeconds(deactiveAfterSeconds);
    gameObject()->SetActive(false);
}

void StrengthDetachablePart::Update() {
    // Checked here as well as on hits, so a strength changed directly also takes effect.
    CheckJoint();
    if (broken || strength > static_cast<float>(loosePoint) || addTorqueAfterLoose == engine::Vector3{}) return;
    if (engine::Rigidbody* body = rigid.get()) {
        // The torque grows with speed along the panel's forward axis: none at rest, and the
        // opposite way when moving backwards.
        const float forwardSpeed = engine::Vector3::Dot(body->velocity(), transform()->forward());
        body->AddRelativeTorque(addTorqueAfterLoose * forwardSpeed);
    }
}

void StrengthDetachablePart::OnRepair() {
    if (!ready_) return;
    StopAllRoutines();  // a pending switch-off must not hide the repaired panel
    engine::SceneObject* o = gameObject();
    if (!o->activeSelf()) o->SetActive(true);
    // A panel that was only loose still has its joint, so it skips the rebuild and is just locked
    // again below.
    engine::ConfigurableJoint* j = joint.get();
    if (!j) {
        // Torn off: back where it hung before the joint is made again, so the joint holds it there.
        engine::Transform* t = transform();
        t->SetParent(origParent_.get(), false);
        t->SetLocalPositionAndRotation(origLocalPosition_, origLocalRotation_);
        if (engine::Rigidbody* body = rigid.get()) {
            body->SetVelocity({});
            body->SetAngularVelocity({});
        }
        j = o->AddComponent<engine::ConfigurableJoint>();
        jointProperties.Apply(*j);
        joint = j;
    }
    broken = false;
    damaged = false;
    strength = orgStrength;
    // Locked whether or not lockAtStart is set.
    carkit::CarJointRecord::Lock(*j);
    for (const auto& ref : destructibles)
        if (destruction::Destructible* d = ref.get()) d->Repair();
}

void StrengthDetachablePart::Disassemble() {
    // Zero meets any detach point of 0 or more; a panel that is not breakable comes loose at most.
    // The destructibles take no damage this way.
    strength = 0;
    CheckJoint();
}

// Can be run again: a COM, joint or collider already there is kept, but the joint is connected
// anew to the parent vehicle's body whenever a vehicle is found.
void StrengthDetachablePart::Setup() {
    if (!COM) {
        engine::SceneObject* com = engine::SceneObject::Create("COM", transform());
        com->transform()->SetLocalPositionAndRotation({}, engine::Quaternion::identity());
        COM = com->transform();
    }
    auto* j = GetComponent<engine::ConfigurableJoint>();
    if (!j) j = gameObject()->AddComponent<engine::ConfigurableJoint>();
    joint = j;
    if (auto* vc = GetComponentInParent<vehicle::VehicleController>(true)) j->connectedBody = vc->GetComponent<engine::Rigidbody>();
    if (!partCollider) partCollider = GetComponentInChildren<engine::Collider>(true);
}
