/*
 * Turns hard contacts into dents in an object's meshes, in two steps. A contact that passes the
 * layer filter and the scaled impulse threshold moves vertices in damagedMeshData, a copy kept
 * beside the undented one, and marks a dent as waiting. The next UpdateDamage writes that copy
 * into the meshes, rebuilds the mesh colliders and hands the new vertices to the pinned handles.
 * The per-mesh lists share the index of meshFilters, so Initialize has to run before the first
 * contact.
 */
#include "game/softbody/Damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "game/softbody/AttachToCollider.h"
#include "game/softbody/Damager.h"

using engine::Vector3;

namespace {
engine::Mesh* MeshOf(engine::MeshFilter* filter) { return filter ? filter->GetMesh().get() : nullptr; }
} // namespace

// Reads the mesh filter beside theCollider, not the collision mesh; a missing collider, filter or
// mesh gives an empty list.
std::vector<Vector3> Damage::ColliderVertices() const {
    const engine::MeshCollider* col = theCollider.get();
    auto* filter = col ? col->gameObject()->GetComponent<engine::MeshFilter>() : nullptr;
    const engine::Mesh* mesh = MeshOf(filter);
    return mesh ? mesh->vertices() : std::vector<Vector3>{};
}

void Damage::Initialize() {
    engine::SceneObject* target = damager.get();
    // With either switch off or no damaged object, a configured meshFilters list is kept as it is.
    if (automaticInstallation && meshDeformation && target) {
        meshFilters.clear();
        for (engine::MeshFilter* filter : target->GetComponentsInChildren<engine::MeshFilter>()) {
            const engine::Mesh* mesh = filter->sharedMesh().get();
            if (!mesh) continue;
            if (!mesh->isReadable()) {
                engine::Log::Error("Not deformable mesh detected. Mesh of the ", filter->gameObject()->name,
                                   " isReadable is false; Read/Write must be enabled in import settings for this model!");
                continue;
            }
            meshFilters.emplace_back(filter);
        }
    }
    // DamageMesh writes listofvertices[k] without a bounds check, so this needs one entry per mesh
    // filter, even for a null one.
    listofvertices.assign(meshFilters.size(), {});
    for (std::size_t k = 0; k < meshFilters.size(); ++k)
        if (const engine::MeshFilter* f = meshFilters[k].get(); f && f->sharedMesh())
            listofvertices[k].resize(static_cast<std::size_t>(f->sharedMesh()->vertexCount()));

    colliderAttaches.clear();
    if (target)
        if (const Damager* owner = target->GetComponentInParent<Damager>(true))
            for (AttachToCollider* a : owner->gameObject()->GetComponentsInChildren<AttachToCollider>(true)) colliderAttaches.emplace_back(a);
    if (engine::MeshCollider* col = theCollider.get()) {
        const std::vector<Vector3> v = ColliderVertices();
        for (const engine::Ref<AttachToCollider>& a : colliderAttaches)
            if (AttachToCollider* handle = a.get()) handle->Init(col, v);
    }
}

// Callers run this only while originalMeshData is empty. Taking the copies again after a dent
// would make the dented shape the baseline from which maximumDamage is measured.
void Damage::CheckMeshData() {
    originalMeshData.assign(meshFilters.size(), {});
    damagedMeshData.assign(meshFilters.size(), {});
    for (std::size_t k = 0; k < meshFilters.size(); ++k) {
        if (const engine::Mesh* mesh = MeshOf(meshFilters[k].get())) {
            originalMeshData[k].meshVerts = mesh->vertices();
            damagedMeshData[k].meshVerts = mesh->vertices();
        }
    }
    if (engine::SceneObject* target = damager.get()) {
        for (engine::MeshCollider* col : target->GetComponentsInChildren<engine::MeshCollider>()) {
            if (!col->convex()) continue;
            if (const engine::Mesh* mesh = MeshOf(col->gameObject()->GetComponent<engine::MeshFilter>()))
                col->SetMesh(mesh->ToCollisionMesh());
            // The search ends at the first convex collider, even if no mesh was found for it.
            break;
        }
    }
}

void Damage::OnCollision(const engine::Collision& collision) {
    const engine::SceneObject* other = collision.gameObject.get();
    if (!other || !damageFilter.Contains(other->layer)) return;
    // An impulse of 30000 gives 3, and a body of mass 1500 makes that 4.5; without a rigidbody the
    // mass factor is left out. Below minimumCollisionImpulse the contact is ignored, and above 10
    // the value is held at 10.
    float i = collision.impulse.magnitude() / 10000;
    if (const engine::Rigidbody* body = collision.rigidbody.get()) i *= body->mass() / 1000;
    if (i < minimumCollisionImpulse) i = 0;
    if (i > 10) i = 10;
    if (i <= 0) return;
    deformingNow = true;
    deformed = false;
    contactPoints.clear();
    for (const engine::ContactPoint& c : collision.contacts) contactPoints.push_back(c.point);
    // DamageMesh reads contactPoint, so the mean has to be taken first.
    contactPoint = ContactPointsMagnitude();
    if (!meshFilters.empty() && meshDeformation) {
        DamageMesh(i);
        UpdateColliders();
    }
}

Vector3 Damage::ContactPointsMagnitude() const {
    if (contactPoints.empty()) return Vector3::zero();
    Vector3 sum = Vector3::zero();
    for (const Vector3& p : contactPoints) sum += p;
    return sum / static_cast<float>(contactPoints.size());
}

Vector3 Damage::NearestVertex(const engine::Transform& placement, const std::vector<Vector3>& vertices, const Vector3& point) {
    // The point is brought into mesh space once, so the loop can compare stored vertices directly.
    const Vector3 p = placement.InverseTransformPoint(point);
    float best = std::numeric_limits<float>::infinity();
    const Vector3* nearest = nullptr;
    for (const Vector3& v : vertices) {
        const float d = (v - p).sqrMagnitude();
        if (d < best) {
            best = d;
            nearest = &v;
        }
    }
    return nearest ? placement.TransformPoint(*nearest) : placement.position();
}

void Damage::DamageMesh(float impulse) {
    if (originalMeshData.empty()) CheckMeshData();
    const engine::SceneObject* target = damager.get();
    if (!target || damageRadius <= 0) return;
    const Vector3 q = target->transform()->position();
    const Vector3 towardContact = contactPoint - q;
    // One direction serves all vertices. A contact at the object's origin gives zero, which leaves
    // them where they are.
    const Vector3 u = towardContact.magnitude() <= 1e-5f ? Vector3::zero() : towardContact.normalized();
    for (std::size_t k = 0; k < meshFilters.size() && k < damagedMeshData.size(); ++k) {
        engine::MeshFilter* filter = meshFilters[k].get();
        const engine::Mesh* mesh = MeshOf(filter);
        if (!mesh || !filter->gameObject()->activeInHierarchy()) continue;
        const engine::Transform& place = *filter->transform();
        listofvertices[k] = mesh->vertices();
        const Vector3 nearest = NearestVertex(place, listofvertices[k], contactPoint);
        // Only vertices count, not surfaces: a hit in the middle of a large triangle whose corners
        // are 0.8 away leaves the mesh alone at a radius of 0.5.
        if (Vector3::Distance(nearest, contactPoint) > damageRadius) continue;
        const Vector3 c = place.InverseTransformPoint(contactPoint);
        std::vector<Vector3>& dented = damagedMeshData[k].meshVerts;
        const std::vector<Vector3>& original = originalMeshData[k].meshVerts;
        for (std::size_t j = 0; j < dented.size(); ++j) {
            // Starting from the dented copy lets dents add up, even when several contacts come
            // before the next UpdateDamage.
            const Vector3 v = dented[j];
            const float m = Vector3::Distance(c, v);
            if (m > damageRadius) continue;
            // At impulse 4.5, radius 0.5 and distance 0.25 this is 2.25, and a multiplier of 1
            // turns it into a shift of 0.225. At the radius itself it is 0.
            const float a = impulse * engine::Mathf::Clamp01(1 - m / damageRadius);
            const Vector3 offset = -u * a * (damageMultiplier / 10);
            // The vertex lives in its mesh filter's space: carried through that placement, so a
            // dent on a turned or moved child mesh points the right way.
            Vector3 moved = place.InverseTransformPoint(place.TransformPoint(v) + offset);
            // The cap is on the total distance from the undented place, so repeated hits can't
            // pass it: with a cap of 0.5, a vertex 0.7 away is pulled back along the same line to
            // 0.5.
            if (maximumDamage > 0 && j < original.size()) {
                const Vector3 from = moved - original[j];
                if (from.magnitude() > maximumDamage) moved = original[j] + from.normalized() * maximumDamage;
            }
            dented[j] = moved;
        }
    }
}

void Damage::UpdateDamage() {
    if (originalMeshData.empty()) CheckMeshData();
    if (deformed || !deformingNow) return;
    deformed = true;
    for (std::size_t k = 0; k < meshFilters.size() && k < damagedMeshData.size(); ++k) {
        engine::Mesh* mesh = MeshOf(meshFilters[k].get());
        if (!mesh) continue;
        mesh->SetVertices(damagedMeshData[k].meshVerts);
        if (recalculateNormals) mesh->RecalculateNormals();
        if (recalculateBounds) mesh->RecalculateBounds();
    }
    deformingNow = false;
    // Has to follow SetVertices, so that the colliders and the handles below get the dented
    // vertices.
    UpdateColliders();
    const std::vector<Vector3> v = ColliderVertices();
    for (const engine::Ref<AttachToCollider>& a : colliderAttaches)
        if (AttachToCollider* handle = a.get()) handle->UpdatePos(v);
}

void Damage::UpdateColliders() {
    for (const engine::Ref<engine::MeshFilter>& ref : meshFilters) {
        engine::MeshFilter* filter = ref.get();
        const engine::Mesh* mesh = MeshOf(filter);
        if (!mesh) continue;
        if (auto* col = filter->gameObject()->GetComponent<engine::MeshCollider>()) {
            col->ClearMesh();
            col->SetMesh(mesh->ToCollisionMesh());
        }
    }
}
