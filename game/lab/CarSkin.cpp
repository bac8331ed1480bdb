#include "game/lab/CarSkin.h"

#include <algorithm>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/softbody/DynamicMesh.h"
#include "game/softbody/SetNewSystemGlobaly.h"
#include "packages/ik/FabrikChain.h"

namespace {

// Every bone of the car's skinned bodies, once, in renderer and bone order.
std::vector<engine::Transform*> BonesOf(engine::SceneObject& car) {
    std::vector<engine::Transform*> bones;
    std::set<engine::Transform*> seen;
    for (engine::SkinnedMeshRenderer* r : car.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        for (const engine::Ref<engine::Transform>& b : r->bones)
            if (engine::Transform* t = b.get(); t && seen.insert(t).second) bones.push_back(t);
    return bones;
}

// Chains over the bones: each chain ends on a bone with no bone below it and reaches up through
// the bones above it that no earlier chain took, so every bone sits in exactly one chain.
void LayChains(const std::vector<engine::Transform*>& bones) {
    const std::set<engine::Transform*> all(bones.begin(), bones.end());
    std::set<engine::Transform*> inner;
    for (engine::Transform* b : bones)
        for (engine::Transform* p = b->parent(); p; p = p->parent())
            if (all.count(p)) inner.insert(p);
    std::set<engine::Transform*> taken;
    for (engine::Transform* end : bones) {
        if (inner.count(end)) continue;
        int length = 0;
        taken.insert(end);
        for (engine::Transform* p = end->parent(); p && all.count(p) && !taken.count(p); p = p->parent()) {
            taken.insert(p);
            ++length;
        }
        auto* chain = end->gameObject()->GetComponent<ik::FabrikChain>();
        if (!chain) chain = end->gameObject()->AddComponent<ik::FabrikChain>();
        chain->chainLength = length;
        // Only hood chains solve; the assembly switches them on.
        chain->SetEnabled(false);
    }
}

} // namespace

void CarSkin::Add(engine::SceneObject& car, engine::Transform& nodeContainer) {
    auto* skin = car.AddComponent<SetNewSystemGlobaly>();
    skin->orangeTemplate = engine::Resources::Load<engine::Template>("CarParts/SkinPoint");
    if (!skin->orangeTemplate) engine::Log::Error("CarSkin: no skin-point template CarParts/SkinPoint");
    skin->rootForOrange = &nodeContainer;
    LayChains(BonesOf(car));

    engine::SceneObject* hull = engine::SceneObject::Create("CollisionHull", car.transform());
    hull->layer = car.layer;
    hull->SetActive(false);
    hull->AddComponent<engine::MeshCollider>()->SetConvex(true);
    hull->AddComponent<DynamicMesh>()->sphereParent = &nodeContainer;
}

void CarSkin::EnableHulls(const std::vector<engine::SceneObject*>& cars) {
    if (cars.size() < 2) return;
    for (engine::SceneObject* car : cars)
        if (car)
            if (DynamicMesh* hull = car->GetComponentInChildren<DynamicMesh>(true)) hull->gameObject()->SetActive(true);
}
