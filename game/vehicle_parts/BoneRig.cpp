#include "game/vehicle_parts/BoneRig.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/SerializationContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace {
// The follower and chain types of the skin assembly, by their registered names.
const char* const kFollowerTypes[] = {"FollowTargetJoint", "FabrikChain"};

bool IsFollower(const engine::Component& c) {
    for (const char* name : kFollowerTypes)
        if (const engine::TypeInfo* t = engine::TypeInfo::Find(name); t && c.GetType().IsA(*t)) return true;
    return false;
}

void Collect(engine::SceneObject& o, const engine::SceneObject* keep, std::vector<engine::Component*>& out) {
    if (&o != keep)
        for (const auto& c : o.components())
            if (!c->IsPendingDestroy() && IsFollower(*c)) out.push_back(c.get());
    for (const auto& child : o.children()) Collect(*child, keep, out);
}
} // namespace

void BoneRig::RemoveFollowers(engine::SceneObject& root, const engine::Transform* keep) {
    std::vector<engine::Component*> found;
    Collect(root, keep ? keep->gameObject() : nullptr, found);
    for (engine::Component* c : found) engine::SceneObject::Destroy(c);
}

void BoneRig::RemoveFollowersOn(engine::SceneObject& bone) {
    std::vector<engine::Component*> found;
    for (const auto& c : bone.components())
        if (!c->IsPendingDestroy() && IsFollower(*c)) found.push_back(c.get());
    for (engine::Component* c : found) engine::SceneObject::Destroy(c);
}

void BoneRig::FollowPositionOnly(engine::SceneObject& bone) {
    const engine::TypeInfo* follower = engine::TypeInfo::Find(kFollowerTypes[0]);
    if (!follower) return;
    const engine::FieldInfo* allow = follower->FindField("allowRotation");
    if (!allow) return;
    engine::LoadContext ctx("BoneRig");
    for (const auto& c : bone.components())
        if (!c->IsPendingDestroy() && c->GetType().IsA(*follower)) allow->load(*c, nlohmann::json(false), ctx);
}
