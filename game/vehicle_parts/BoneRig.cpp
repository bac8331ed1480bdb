#include "game/vehicle_parts/BoneRig.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/softbody/FollowTargetJoint.h"
#include "packages/ik/FabrikChain.h"

namespace {
bool IsFollower(const engine::Component& c) {
    return dynamic_cast<const FollowTargetJoint*>(&c) || dynamic_cast<const ik::FabrikChain*>(&c);
}

void CollectOn(const engine::SceneObject& o, std::vector<engine::Component*>& out) {
    for (const auto& c : o.components())
        if (!c->IsPendingDestroy() && IsFollower(*c)) out.push_back(c.get());
}

void Collect(const engine::SceneObject& o, const engine::SceneObject* keep, std::vector<engine::Component*>& out) {
    if (&o != keep) CollectOn(o, out);
    for (const auto& child : o.children()) Collect(*child, keep, out);
}

// Queues the found followers for destruction at the end of the frame (no game code runs here),
// and empties the list.
void DestroyAll(std::vector<engine::Component*>& found) {
    for (engine::Component* c : found) engine::SceneObject::Destroy(c);
    found.clear();
}

// Kept between calls: parts sway and come off in the middle of a crash.
std::vector<engine::Component*> g_found;
} // namespace

void BoneRig::RemoveFollowers(engine::SceneObject& root, const engine::Transform* keep) {
    Collect(root, keep ? keep->gameObject() : nullptr, g_found);
    DestroyAll(g_found);
}

void BoneRig::RemoveFollowersOn(engine::SceneObject& bone) {
    CollectOn(bone, g_found);
    DestroyAll(g_found);
}

void BoneRig::FollowPositionOnly(engine::SceneObject& bone) {
    if (auto* follower = bone.GetComponent<FollowTargetJoint>()) follower->allowRotation = false;
}
