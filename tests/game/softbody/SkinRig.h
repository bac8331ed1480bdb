#pragma once
// Small skin fixtures: a node frame with marked nodes (plain objects, placed by hand) and skin
// points in the same frame, for the skin-following and assembly tests.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/softbody/NewSystem.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/YellowSphere.h"

struct SkinRig {
    engine::SceneObject* frame = nullptr;  // the node container's stand-in
    std::vector<engine::Transform*> nodes;
    NewSystem* markers = nullptr;

    // Node i's node-local position.
    engine::Transform& N(int i) const { return *nodes[static_cast<std::size_t>(i)]; }

    // A skin point at a node-local position, with its authoring marker as first child.
    OrangeSphere* Point(const engine::Vector3& at, bool single = true) const {
        engine::SceneObject* o = engine::SceneObject::Create("Skin", frame->transform());
        engine::SceneObject::Create("Marker", o->transform());
        o->transform()->SetLocalPosition(at);
        auto* s = o->AddComponent<OrangeSphere>();
        s->newSystem = markers;
        s->isSingle = single;
        return s;
    }
};

inline SkinRig MakeSkinRig(const std::vector<engine::Vector3>& nodePositions, const engine::Vector3& at = {}) {
    SkinRig rig;
    rig.frame = engine::SceneObject::Create("spheresContainer");
    rig.frame->transform()->SetPosition(at);
    for (std::size_t i = 0; i < nodePositions.size(); ++i) {
        engine::SceneObject* n = engine::SceneObject::Create("N" + std::to_string(i), rig.frame->transform());
        n->transform()->SetLocalPosition(nodePositions[i]);
        n->AddComponent<YellowSphere>();
        rig.nodes.push_back(n->transform());
    }
    rig.markers = rig.frame->AddComponent<NewSystem>();
    return rig;
}
