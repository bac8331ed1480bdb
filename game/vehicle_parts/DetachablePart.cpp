/*
 * Physics steps measure how far the carrying bone has moved from the local position saved in Awake
 * and count consecutive steps beyond two distances. Enough steps beyond the sway distance hang the
 * panel on a joint set up from cachedJoint; enough beyond the crash distance unparent it, free
 * that joint and start a routine that hides the panel later. Both paths pass through Loosen and
 * OwnBody, so a panel may tear off with or without having swayed first. The flags swayed and
 * detached make each change happen once, and tearing off sets both.
 */
#include "game/vehicle_parts/DetachablePart.h"

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle_parts/BoneRig.h"
#include "game/vehicle_parts/DetachableLight.h"
#include "game/vehicle_parts/LooseCollider.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

using engine::SceneObject;

// Joint, Rigid and vehicleComponent are left out because the code fills them at run time.
ENGINE_REGISTER(DetachablePart) {
    t.Field("col", &DetachablePart::col);
    t.Field("cachedJoint", &DetachablePart::cachedJoint);
    t.Field("mainJoint", &DetachablePart::mainJoint);
    t.Field("cachedPos", &DetachablePart::cachedPos);
    t.Field("framesOfDetauch", &DetachablePart::framesOfDetauch);
    t.Field("framesOfSway", &DetachablePart::framesOfSway);
    t.Field("mainJoints", &DetachablePart::mainJoints);
    t.Field("origParent", &DetachablePart::origParent);
    t.Field("swayed", &DetachablePart::swayed);
    t.Field("detached", &DetachablePart::detached);
    t.Field("minCrashDistance", &DetachablePart::minCrashDistance);
    t.Field("minSwayDistance", &DetachablePart::minSwayDistance);
}

namespace {
void SetLayerDeep(SceneObject& o, int layer) {
    o.layer = layer;
    for (const auto& c : o.children()) SetLayerDeep(*c, layer);
}
} // namespace

// The rest position is whatever the bone's local position is at this moment, so this has to run
// before anything deforms the car. Without a Sparkles above it the panel keeps its own two
// distances.
void DetachablePart::Awake() {
    engine::Transform* carrier = mainJoint.get();
    if (!carrier) {
        // With no bone Displacement2 could only give 0, so the checks are switched off. SwayMe and
        // DetachMe test the bone themselves.
        SetEnabled(false);
        engine::Log::Error("no mainJoint! ", gameObject()->name);
        return;
    }
    cachedPos = carrier->localPosition();
    if (auto* sparkles = GetComponentInParent<Sparkles>(true)) {
        minCrashDistance = sparkles->minCrashDistance;
        minSwayDistance = sparkles->minSwayDistance;
    }
}

// With no TrafficVehicle above it vehicleComponent stays null, and FixedUpdate then never skips a
// step for distance to the player.
void DetachablePart::Start() {
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    // While its car sleeps parked the part stands where it stood for the whole rest before, so
    // whatever its displacement called for is done; the checks rest with the car.
    if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) car->PauseWhileParked(this);
}

// Squared metres, to be compared with a squared distance without taking a root: a bone moved 0.3 m
// gives 0.09, beyond the default crash distance (0.25 squared is 0.0625). A null bone gives 0,
// which counts as at rest.
float DetachablePart::Displacement2() const {
    const engine::Transform* carrier = mainJoint.get();
    return carrier ? (carrier->localPosition() - cachedPos).sqrMagnitude() : 0.0f;
}

// The crash check comes first. With the default distances a steady 0.3 m raises both counters to 3
// in the same step; DetachMe runs, and the SwayMe call after it returns at once because detached
// is set. A steady 0.2 m (0.04) passes only the sway limit of 0.015625, so the panel just hangs
// loose. While the player is far the counters keep their values.
void DetachablePart::FixedUpdate() {
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    if (detached) return;  // nothing left to watch
    if (Displacement2() > minCrashDistance * minCrashDistance) {
        if (++framesOfDetauch >= kStepsToAct) DetachMe();
    } else {
        // One step back inside the distance starts the count again, so a jolt of one or two steps
        // does nothing.
        framesOfDetauch = 0;
    }
    if (Displacement2() > minSwayDistance * minSwayDistance) {
        // Further carriers rule out swaying only; the crash check above has already run.
        if (!mainJoints.empty()) return;
        if (++framesOfSway >= kStepsToAct) SwayMe();
    } else {
        framesOfSway = 0;
    }
}

// col is a separate reference that need not lie below this object, so it and the colliders under
// it get the layer on their own; the deep walk at the end covers the panel's own tree.
void DetachablePart::PutOnLooseLayer() {
    const int sphere = engine::LayerMask::NameToLayer("Sphere");
    gameObject()->layer = sphere;
    if (SceneObject* c = col.get()) {
        c->layer = sphere;
        static std::vector<engine::Collider*> colliders;  // kept: parts come off mid-crash (setting a layer runs no game code)
        c->GetComponentsInChildren(colliders, true);
        for (engine::Collider* collider : colliders) collider->gameObject()->layer = sphere;
    }
    SetLayerDeep(*gameObject(), sphere);
}

// The carrier's follower is spared here because the callers treat it differently: SwayMe leaves it
// following position only, DetachMe removes it.
void DetachablePart::Loosen() {
    PutOnLooseLayer();
    for (const auto& child : gameObject()->children()) BoneRig::RemoveFollowers(*child, mainJoint.get());
}

// A body that already exists keeps its mass. A panel that tears off after swaying therefore goes
// on with the body it swayed with.
engine::Rigidbody* DetachablePart::OwnBody() {
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) {
        body = gameObject()->AddComponent<engine::Rigidbody>();
        body->SetMass(kLooseMass);
    }
    Rigid = body;
    return body;
}

// The body comes before the joint, since a joint acts on the rigid body of its own object, and
// Joint is stored before SetJoint, which writes into it. Without a cachedJoint the joint keeps the
// settings it has.
void DetachablePart::SwayMe() {
    if (swayed || detached) return;
    Loosen();
    if (engine::Transform* carrier = mainJoint.get()) BoneRig::FollowPositionOnly(*carrier->gameObject());
    engine::Rigidbody* body = OwnBody();
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    // Continuous detection makes a fast, thin panel less likely to pass through things between two
    // steps.
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    auto* joint = GetComponent<engine::ConfigurableJoint>();
    if (!joint) joint = gameObject()->AddComponent<engine::ConfigurableJoint>();
    Joint = joint;
    if (const engine::ConfigurableJoint* source = cachedJoint.get()) SetJoint(*source);
    swayed = true;
    CrackLights();
}

// Falls back to a joint on this object when Joint is empty, and does nothing when there is none.
// Anchor and axis are copied as plain numbers in the local space of the object holding the joint,
// so they keep their meaning only if the source's object is oriented like the panel.
void DetachablePart::SetJoint(const engine::ConfigurableJoint& source) {
    engine::ConfigurableJoint* j = Joint.get();
    if (!j) j = GetComponent<engine::ConfigurableJoint>();
    if (!j) return;
    Joint = j;
    j->connectedBody = source.connectedBody;
    j->anchor = source.anchor;
    j->axis = source.axis;
    j->angularXMotion = source.angularXMotion;
    j->angularYMotion = source.angularYMotion;
    j->angularZMotion = source.angularZMotion;
    j->xMotion = source.xMotion;
    j->yMotion = source.yMotion;
    j->zMotion = source.zMotion;
    j->linearLimit = source.linearLimit;
    j->lowAngularXLimit = source.lowAngularXLimit;
    j->highAngularXLimit = source.highAngularXLimit;
    j->angularYLimit = source.angularYLimit;
    j->angularZLimit = source.angularZLimit;
}

void DetachablePart::DetachMe() {
    if (detached) return;
    Loosen();
    if (engine::Transform* carrier = mainJoint.get()) BoneRig::RemoveFollowersOn(*carrier->gameObject());
    // Needed before Activate, which tells the part's own colliders from others by their attached
    // body.
    OwnBody();
    if (SceneObject* c = col.get()) LooseCollider::Activate(*c);
    // Saved before the parent is cleared, because Disappear hangs the panel back under it. The
    // true in the next call keeps the panel where it is in the world.
    origParent = transform()->parent();
    transform()->SetParent(nullptr, true);
    if (engine::ConfigurableJoint* j = Joint ? Joint.get() : GetComponent<engine::ConfigurableJoint>()) {
        // Holds nothing in the steps left before it goes at the end of the frame.
        j->xMotion = j->yMotion = j->zMotion = engine::ConfigurableJointMotion::Free;
        j->angularXMotion = j->angularYMotion = j->angularZMotion = engine::ConfigurableJointMotion::Free;
        j->xDrive = j->yDrive = j->zDrive = engine::JointDrive{};
        SceneObject::Destroy(j);
    }
    Joint = nullptr;
    swayed = true;
    detached = true;
    StartRoutine(Disappear());
    BreakLights();
}

// The panel is hidden, not destroyed: shrunk to nothing, switched off and put back at the origin
// of its old parent. Everything after the wait runs in one go, and detached stays true.
engine::Routine DetachablePart::Disappear() {
    co_await engine::WaitForSeconds(kDisappearDelay);
    engine::Transform* t = transform();
    t->SetLocalScale({0, 0, 0});
    gameObject()->SetActive(false);
    t->SetParent(origParent.get(), false);
    t->SetLocalPosition({0, 0, 0});
}

// Passing null spares no bone, unlike Loosen, which passes the carrier.
void DetachablePart::PublicDisableAllIK() {
    for (const auto& child : gameObject()->children()) BoneRig::RemoveFollowers(*child, nullptr);
}

void DetachablePart::CrackLights() {
    for (DetachableLight* light : gameObject()->GetComponents<DetachableLight>()) light->CrackMe();
}

void DetachablePart::BreakLights() {
    for (DetachableLight* light : gameObject()->GetComponents<DetachableLight>()) light->BrokeMe();
}
