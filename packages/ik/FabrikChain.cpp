/*
 * Bends a chain of bones, ending at this component's own transform, so that its end reaches a
 * target while the top bone stays put. Init walks up the parents and records the set-up pose;
 * Solve works on a copy of the joint positions, then writes positions and rotations back to the
 * bones. Stored and solved values are in the space of the transform above the top bone, so moving
 * or turning the whole rig does not disturb them. Solve runs Init itself when the chain is not
 * ready or chainLength has changed.
 */
#include "packages/ik/FabrikChain.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace ik {

ENGINE_REGISTER(FabrikChain) {
    t.Field("chainLength", &FabrikChain::chainLength);
    t.Field("target", &FabrikChain::target);
    t.Field("pole", &FabrikChain::pole);
    t.Field("iterations", &FabrikChain::iterations);
    t.Field("delta", &FabrikChain::delta);
    t.Field("snapBackStrength", &FabrikChain::snapBackStrength);
    t.Field("solveEveryFrame", &FabrikChain::solveEveryFrame);
}

namespace {
// The unit direction from a to b, or the fallback when the two points coincide.
Vector3 Direction(const Vector3& a, const Vector3& b, const Vector3& fallback) {
    const Vector3 d = b - a;
    const float len = d.magnitude();
    // Dividing by a near-zero length would give a meaningless direction, so callers supply one
    // that suits them.
    return len > 1e-7f ? d / len : fallback;
}
} // namespace

void FabrikChain::Awake() { Init(); }

void FabrikChain::LateUpdate() {
    if (solveEveryFrame) Solve();
}

Vector3 FabrikChain::ToRoot(const Vector3& world) const {
    // A chain whose top bone has no parent is solved directly in world space.
    const Transform* r = root_.get();
    return r ? r->InverseTransformPoint(world) : world;
}

Vector3 FabrikChain::FromRoot(const Vector3& local) const {
    const Transform* r = root_.get();
    return r ? r->TransformPoint(local) : local;
}

Quaternion FabrikChain::RotationToRoot(const Quaternion& world) const {
    const Transform* r = root_.get();
    return r ? Quaternion::Inverse(r->rotation()) * world : world;
}

Quaternion FabrikChain::RotationFromRoot(const Quaternion& local) const {
    const Transform* r = root_.get();
    return r ? r->rotation() * local : local;
}

bool FabrikChain::Init() {
    initialized_ = false;
    bones_.clear();
    if (chainLength < 0) {
        engine::Log::Error("FabrikChain \"", name(), "\": chainLength ", chainLength, " must be 0 or more");
        return false;
    }
    const int count = chainLength + 1;
    bones_.assign(static_cast<std::size_t>(count), nullptr);
    Transform* bone = transform();
    // Filled from the back while climbing, so index 0 is the top bone and the last index is this
    // transform.
    for (int i = count - 1; i >= 0; --i) {
        if (!bone) {
            engine::Log::Error("FabrikChain \"", name(), "\": only ", count - 1 - i, " bones above the end bone, chainLength is ",
                               chainLength);
            bones_.clear();
            return false;
        }
        bones_[static_cast<std::size_t>(i)] = bone;
        bone = bone->parent();
    }
    root_ = bones_.front()->parent();

    const std::size_t n = bones_.size();
    positions_.assign(n, Vector3::zero());
    startPositions_.assign(n, Vector3::zero());
    startRotations_.assign(n, Quaternion::identity());
    startDirections_.assign(n, Vector3::zero());
    // Segment i joins bones i and i + 1, so there is one length fewer than there are bones.
    lengths_.assign(n - 1, 0.0f);
    completeLength_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        startPositions_[i] = ToRoot(bones_[i]->position());
        startRotations_[i] = RotationToRoot(bones_[i]->rotation());
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        startDirections_[i] = startPositions_[i + 1] - startPositions_[i];
        lengths_[i] = startDirections_[i].magnitude();
        completeLength_ += lengths_[i];
    }
    // The next Solve takes the target's rotation at that moment as the new reference.
    targetRotationKnown_ = false;
    initialized_ = true;
    return true;
}

void FabrikChain::ApplyPole(const Vector3& poleRoot) {
    const std::size_t n = positions_.size();
    // The first and last joints are left out: one is the anchor and the other has to stay on the
    // target.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // The joint turns about the line through its two neighbours, which leaves its distance to
        // both unchanged, so segment lengths survive.
        const Vector3 axis = Direction(positions_[i - 1], positions_[i + 1], Vector3::zero());
        if (axis == Vector3::zero()) continue;
        const Vector3 toPole = Vector3::ProjectOnPlane(poleRoot - positions_[i - 1], axis);
        const Vector3 toBone = Vector3::ProjectOnPlane(positions_[i] - positions_[i - 1], axis);
        // A joint or pole lying on the axis has no side to turn from or toward, so the angle would
        // be undefined.
        if (toPole.sqrMagnitude() < 1e-12f || toBone.sqrMagnitude() < 1e-12f) continue;
        const float angle = Vector3::SignedAngle(toBone, toPole, axis);
        positions_[i] = Quaternion::AngleAxis(angle, axis) * (positions_[i] - positions_[i - 1]) + positions_[i - 1];
    }
}

void FabrikChain::Solve() {
    Transform* goal = target.get();
    if (!goal) return;
    const bool lengthChanged = static_cast<int>(bones_.size()) != chainLength + 1;
    if ((!initialized_ || lengthChanged) && !Init()) return;
    for (const engine::Ref<Transform>& b : bones_) {
        if (!b) {
            // A bone was destroyed under the chain: gather again next time.
            initialized_ = false;
            return;
        }
    }
    const std::size_t n = bones_.size();
    const std::size_t end = n - 1;
    // Only the target's turn since this first sight is passed on to the end bone, so the two need
    // not be aligned at the start.
    if (!targetRotationKnown_) {
        startTargetRotation_ = RotationToRoot(goal->rotation());
        targetRotationKnown_ = true;
    }

    if (n == 1) {
        // The end bone alone: nothing above it to bend.
        bones_[0]->SetPositionAndRotation(goal->position(),
                                          RotationFromRoot(RotationToRoot(goal->rotation()) * Quaternion::Inverse(startTargetRotation_) * startRotations_[0]));
        return;
    }
    const float snap = engine::Mathf::Clamp01(snapBackStrength);
    // The top bone stays where it is (it is the chain's anchor); the others are pulled back
    // toward their set-up pose, carried along with the top.
    positions_[0] = ToRoot(bones_[0]->position());
    // The set-up pose is shifted by the top bone's own movement; otherwise the pull would drag the
    // joints toward where the chain used to hang.
    const Vector3 topMoved = positions_[0] - startPositions_[0];
    // A snap of 0 starts from the current pose and 1 from the set-up pose; at 0.5, a joint at 2
    // with its set-up place at 4 starts at 3.
    for (std::size_t i = 1; i < n; ++i)
        positions_[i] = Vector3::LerpUnclamped(ToRoot(bones_[i]->position()), startPositions_[i] + topMoved, snap);
    const Vector3 goalPos = ToRoot(goal->position());
    const Quaternion goalRot = RotationToRoot(goal->rotation());

    // Comparing squares avoids a root. A target exactly at full length also counts as out of
    // reach, since the straight chain is then the answer.
    if ((goalPos - positions_[0]).sqrMagnitude() >= completeLength_ * completeLength_) {
        // Out of reach: the chain stretches straight toward the target.
        const Vector3 dir = Direction(positions_[0], goalPos, startDirections_[0].normalized());
        // Two segments of length 1 with a target 5 away end up with joints at 1 and 2 along that
        // direction.
        for (std::size_t i = 1; i < n; ++i) positions_[i] = positions_[i - 1] + dir * lengths_[i - 1];
    } else {
        // A chain lying straight on the line to its target cannot bend by reaching alone: the
        // middle joints start a little toward the pole.
        if (const Transform* p = pole.get()) {
            const Vector3 poleRoot = ToRoot(p->position());
            for (std::size_t i = 1; i < end; ++i) {
                const Vector3 axis = Direction(positions_[0], goalPos, Vector3::zero());
                const Vector3 side = Vector3::ProjectOnPlane(poleRoot - positions_[i], axis);
                // The nudge is one hundredth of the segment above, 0.005 for a length of 0.5. It
                // upsets the lengths slightly, and the passes below restore them.
                if (side.sqrMagnitude() > 1e-12f) positions_[i] += side.normalized() * (0.01f * lengths_[i - 1]);
            }
        }
        // Each pass fixes the lengths from one end and shifts the error to the other, so repeating
        // them closes the gap to the target.
        for (int it = 0; it < iterations; ++it) {
            // Backward: from the target up to the first bone below the fixed top.
            positions_[end] = goalPos;
            // The decrement happens inside the test: with end = 3 the body sees 2, then 1, and
            // never touches the anchor at 0.
            for (std::size_t i = end; i-- > 1;)
                positions_[i] = positions_[i + 1] + Direction(positions_[i + 1], positions_[i], -startDirections_[i].normalized()) * lengths_[i];
            // Forward: from the fixed top down to the end bone.
            for (std::size_t i = 1; i < n; ++i)
                positions_[i] = positions_[i - 1] + Direction(positions_[i - 1], positions_[i], startDirections_[i - 1].normalized()) * lengths_[i - 1];
            // The forward pass has just moved the end off the target; once that gap is below
            // delta, further passes are not worth their cost.
            if ((positions_[end] - goalPos).sqrMagnitude() < delta * delta) break;
        }
    }
    // Done after reaching, because turning the middle joints leaves the end where the passes put
    // it.
    if (const Transform* p = pole.get()) ApplyPole(ToRoot(p->position()));

    // Runs from the top down because moving a bone carries its children along; each child then
    // gets its own final pose.
    for (std::size_t i = 0; i < n; ++i) {
        Quaternion rot;
        // With the target unturned since it was first seen, the first two factors cancel and the
        // end bone keeps its set-up rotation.
        if (i == end) rot = goalRot * Quaternion::Inverse(startTargetRotation_) * startRotations_[i];
        else rot = Quaternion::FromToRotation(startDirections_[i], positions_[i + 1] - positions_[i]) * startRotations_[i];
        bones_[i]->SetPositionAndRotation(FromRoot(positions_[i]), RotationFromRoot(rot));
    }
}

} // namespace ik
