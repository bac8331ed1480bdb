#include "game/softbody/DynamicMesh.h"

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/TheSolver.h"
#include "game/softbody/Triangulator.h"
#include "packages/traffic/TrafficVehicle.h"

using engine::Vector3;

ENGINE_REGISTER(DynamicMesh) {
    t.Field("sphereParent", &DynamicMesh::sphereParent);
    t.Field("vertices", &DynamicMesh::vertices);
    t.Field("ppj", &DynamicMesh::ppj);
    t.Field("mesh", &DynamicMesh::mesh);
    t.Field("mc", &DynamicMesh::mc);
    t.Field("coords", &DynamicMesh::coords);
    t.Field("offsetY", &DynamicMesh::offsetY);
    t.Field("vehicleComponent", &DynamicMesh::vehicleComponent);
    t.Field("verticess", &DynamicMesh::verticess);
}

int DynamicMesh::HullLayer() {
    int layer = engine::LayerMask::NameToLayer("CarHull");
    if (layer < 0) layer = engine::LayerMask::DefineLayer("CarHull");
    if (layer < 0) {
        engine::Log::Error("DynamicMesh: no free layer for \"CarHull\"; hulls collide with everything");
        return -1;
    }
    for (int other = 0; other < 32; ++other) engine::Physics::IgnoreLayerCollision(layer, other, other != layer);
    return layer;
}

void DynamicMesh::Awake() {
    // Hulls meet only other hulls: nodes still take every hit, walls included.
    if (const int layer = HullLayer(); layer >= 0) gameObject()->layer = layer;
    // The map editor's play test would keep hulls on; it does not exist in this build.
    if (engine::SceneManager::GetActiveScene().name() == "GridMap1") gameObject()->SetActive(false);
}

void DynamicMesh::Start() {
    vertices.clear();
    ppj.clear();
    if (const engine::Transform* parent = sphereParent.get()) {
        for (PostProcessJpint* node : parent->gameObject()->GetComponentsInChildren<PostProcessJpint>(true)) {
            vertices.push_back(node->transform()->localPosition());
            ppj.emplace_back(node);
        }
    }

    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
    if (filter->sharedMesh()) {
        mesh = filter->sharedMesh()->Clone();
    } else {
        // No hull shape authored: the hull is the nodes themselves, one vertex on each (the
        // collider is their convex hull), placed where they are, below the body by offsetY.
        mesh = std::make_shared<engine::Mesh>();
        std::vector<Vector3> atNodes;
        for (const engine::Ref<PostProcessJpint>& ref : ppj)
            atNodes.push_back(transform()->InverseTransformPoint(ref->transform()->position()));
        mesh->SetVertices(atNodes);
    }
    mesh->MarkDynamic();
    filter->SetMesh(mesh);
    mc = GetComponent<engine::MeshCollider>();
    engine::MeshCollider* collider = mc.get();
    if (!collider) collider = gameObject()->AddComponent<engine::MeshCollider>();
    mc = collider;
    collider->ClearMesh();
    collider->SetMesh(mesh->ToCollisionMesh());

    const engine::Transform* space = collider->transform();
    coords.assign(static_cast<std::size_t>(mesh->vertexCount()), nullptr);
    for (int k = 0; k < mesh->vertexCount(); ++k) {
        const Vector3 at = space->TransformPoint(mesh->vertices()[static_cast<std::size_t>(k)]);
        float best = 100000;
        for (const engine::Ref<PostProcessJpint>& ref : ppj) {
            const PostProcessJpint* node = ref.get();
            if (!node) continue;
            const float d = (node->transform()->position() - at).sqrMagnitude();
            if (d < best) {
                best = d;
                coords[static_cast<std::size_t>(k)] = node->transform();
            }
        }
        if (!coords[static_cast<std::size_t>(k)])
            engine::Log::Warning("DynamicMesh \"", name(), "\": hull vertex ", k, " has no node within reach; it stays put");
    }
    // Inside its node: the nodes take every hit and crumple first; the hulls only stop cars
    // that push through the gaps between nodes.
    insets_.assign(coords.size(), 0.0f);
    for (std::size_t k = 0; k < coords.size(); ++k)
        if (const engine::Transform* node = coords[k].get())
            if (const auto* sphere = node->gameObject()->GetComponent<engine::SphereCollider>()) insets_[k] = kInsetRadii * sphere->radius();
    transform()->SetLocalScale(Vector3::one());
    transform()->SetLocalPosition(Vector3::up() * offsetY);
    collider->SetEnabled(true);
    // The hull wraps the car's own nodes: it is for other cars to hit.
    for (const engine::Ref<PostProcessJpint>& ref : ppj)
        if (const PostProcessJpint* node = ref.get())
            for (engine::Collider* c : node->gameObject()->GetComponents<engine::Collider>()) engine::Physics::IgnoreCollision(collider, c);
    solver_ = GetComponentInParent<TheSolver>(true);
    UpdateMesh();
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
}

Vector3 DynamicMesh::HullPoint(std::size_t k) const {
    const engine::Transform* node = coords[k].get();
    Vector3 p = node->localPosition();
    const float inset = k < insets_.size() ? insets_[k] : 0;
    const Vector3 out(p.x, 0, p.z);
    const float reach = out.magnitude();
    if (reach > inset) return p - out * (inset / reach);
    return {0, p.y, 0};
}

void DynamicMesh::UpdateMesh() {
    engine::MeshCollider* collider = mc.get();
    if (!mesh || !collider) return;
    verticess = mesh->vertices();
    for (std::size_t k = 0; k < coords.size() && k < verticess.size(); ++k)
        if (coords[k]) verticess[k] = HullPoint(k);
    mesh->SetVertices(verticess);
    // Through a kept copy into the collider's own: a rebuild allocates nothing.
    mesh->ToCollisionMesh(hullShape_);
    collider->SetMesh(hullShape_);
    collider->SetIsTrigger(false);
    ++rebuilds_;
}

void DynamicMesh::Update() {
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    // The nodes stand still once the solver has slept a second: the last hull is still true.
    if (const TheSolver* s = solver_.get(); s && !s->SkinSettling()) return;
    // Rebuilding a collider rebuilds the car's whole body: only for a hull that changed shape.
    if (!mesh) return;
    const std::vector<Vector3>& built = mesh->vertices();
    bool changed = false;
    for (std::size_t k = 0; k < coords.size() && k < built.size() && !changed; ++k)
        if (coords[k]) changed = (HullPoint(k) - built[k]).sqrMagnitude() > kRebuildDistance * kRebuildDistance;
    if (changed) UpdateMesh();
}

std::shared_ptr<engine::Mesh> DynamicMesh::BuildFlatMesh() const {
    std::vector<engine::Vector2> outline;
    std::vector<Vector3> flat;
    for (const Vector3& v : vertices) {
        outline.emplace_back(v.x, v.y);
        flat.emplace_back(v.x, v.y, 0.0f);
    }
    auto out = std::make_shared<engine::Mesh>();
    out->SetVertices(flat);
    out->SetTriangles(Triangulator::Triangulate(outline), 0);
    out->RecalculateNormals();
    out->RecalculateBounds();
    return out;
}
