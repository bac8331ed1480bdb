/*
 * Eases a bone toward its target in physics steps. Awake registers it with the container above,
 * and PublicFixedUpdate decides whether the gap is worth a blend. SetPos blends at once and
 * restarts a tail of `iterations` further blends, so the bone keeps closing in after the gap has
 * become small. A tail already running goes on even when the vehicle becomes far.
 */
#include "game/softbody/FollowTargetJoint.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "game/softbody/AttachToYellowOnDisable.h"
#include "game/softbody/FollowTargetJointContainer.h"
#include "packages/traffic/TrafficVehicle.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER(FollowTargetJoint) {
    t.Field("target", &FollowTargetJoint::target);
    t.Field("iterations", &FollowTargetJoint::iterations);
    t.Field("allowRotation", &FollowTargetJoint::allowRotation);
    t.Field("isStrong", &FollowTargetJoint::isStrong);
    t.Field("distSqr", &FollowTargetJoint::distSqr);
    t.Field("myTransform", &FollowTargetJoint::myTransform);
    t.Field("vehicleComponent", &FollowTargetJoint::vehicleComponent);
}

void FollowTargetJoint::Awake() {
    allowRotation = true;
    isStrong = GetComponent<AttachToYellowOnDisable>() != nullptr;
    distSqr = 0.0025f;
    myTransform = transform();
    if (FollowTargetJointContainer* container = GetComponentInParent<FollowTargetJointContainer>(true))
        container->Register(this);
    else
        engine::Log::Error("FollowTargetJoint \"", name(), "\": no FollowTargetJointContainer above; the bone stays put");
}

void FollowTargetJoint::PublicFixedUpdate() {
    const engine::Transform* goal = target.get();
    if (!goal) return;
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    // distSqr is 0.05 squared: a gap of 0.06 gives 0.0036 and starts a blend, while 0.04 gives
    // 0.0016 and does not unless the bone is strong. A difference in rotation alone starts
    // nothing.
    if ((transform()->position() - goal->position()).sqrMagnitude() > distSqr || isStrong) SetPos();
}

void FollowTargetJoint::Blend() {
    const engine::Transform* goal = target.get();
    if (!goal) return;
    engine::Transform* bone = transform();
    // With a step of 0.02 s this is 0.1, so one blend closes a tenth of the gap that is left.
    const float t = engine::Mathf::Clamp01(engine::Time::fixedDeltaTime() * 5);
    const Vector3 position = Vector3::Lerp(bone->position(), goal->position(), t);
    if (allowRotation) bone->SetPositionAndRotation(position, Quaternion::Lerp(bone->rotation(), goal->rotation(), t));
    else bone->SetPosition(position);
}

void FollowTargetJoint::SetPos() {
    Blend();
    // The tail starts over: a waiting one begins its wait again where a new one would wait.
    tailBlends_ = 0;
    if (engine::Engine::HasCurrent() && engine::Engine::Current().routines().RestartWait(tail_)) return;
    StopAllRoutines();
    tail_ = StartRoutine(Tail());
}

engine::Routine FollowTargetJoint::Tail() {
    // The count is a member, not a local, so SetPos can reset it while this loop is waiting.
    while (tailBlends_ < iterations) {
        // Once per later physics step.
        co_await engine::WaitForNextFixedStep();
        Blend();
        ++tailBlends_;
    }
}
