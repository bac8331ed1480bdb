/*
 * Makes an object follow one vertex of a mesh collider. Init picks the nearest vertex and stores
 * the world positions of both; UpdatePos takes the current vertices, checks that vertex in the
 * collider's space and shifts the object by its world offset since pinning. Init has to come
 * first, and the stored index holds only while the vertex order stays the same.
 */
#include "game/softbody/AttachToCollider.h"

#include <limits>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/MeshCollider.h"
#include "packages/ik/FabrikChain.h"

using engine::Vector3;

ENGINE_REGISTER(AttachToCollider) {
    t.Field("oldPos", &AttachToCollider::oldPos);
    t.Field("oldVertexPos", &AttachToCollider::oldVertexPos);
    t.Field("col", &AttachToCollider::col);
    t.Field("vertexIndex", &AttachToCollider::vertexIndex);
    t.Field("oldVertexLocal", &AttachToCollider::oldVertexLocal);
    t.Field("myFabric", &AttachToCollider::myFabric);
}

int AttachToCollider::FindNearestVertex(const std::vector<Vector3>& vertices) const {
    const engine::MeshCollider* c = col.get();
    if (!c) return 0;
    // Moving the handle into the collider's space takes one conversion instead of one per vertex.
    const Vector3 p = c->transform()->InverseTransformPoint(transform()->position());
    float best = std::numeric_limits<float>::infinity();
    int index = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float d = (vertices[i] - p).sqrMagnitude();
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

void AttachToCollider::Init(engine::MeshCollider* collider, const std::vector<Vector3>& vertices) {
    col = collider;
    myFabric = GetComponent<ik::FabrikChain>();
    oldPos = transform()->position();
    if (!collider || vertices.empty()) return;
    vertexIndex = FindNearestVertex(vertices);
    const engine::Transform* space = collider->transform();
    oldVertexPos = space->TransformPoint(vertices[static_cast<std::size_t>(vertexIndex)]);
    oldVertexLocal = space->InverseTransformPoint(oldVertexPos);
}

void AttachToCollider::UpdatePos(const std::vector<Vector3>& vertices) {
    const engine::MeshCollider* c = col.get();
    if (!c || vertexIndex < 0 || vertexIndex >= static_cast<int>(vertices.size())) return;
    const engine::Transform* space = c->transform();
    const Vector3 w = space->TransformPoint(vertices[static_cast<std::size_t>(vertexIndex)]);
    const Vector3 l = space->InverseTransformPoint(w);
    // Squared form of the 0.05 threshold. Comparing in the collider's space keeps motion of the
    // whole collider from counting as a dent.
    if ((l - oldVertexLocal).sqrMagnitude() < 0.0025f) return;
    if (ik::FabrikChain* chain = myFabric.get(); chain && !chain->enabled()) {
        for (ik::FabrikChain* f : gameObject()->GetComponentsInParent<ik::FabrikChain>(true)) f->SetEnabled(true);
        for (ik::FabrikChain* f : gameObject()->GetComponentsInChildren<ik::FabrikChain>(true)) f->SetEnabled(true);
    }
    // The offset runs from the fixed pinning positions, so successive moves do not add up: a
    // vertex pinned at x = 1 and now at 0.9 takes a handle from 1.2 to 1.1.
    transform()->SetPosition(oldPos + (w - oldVertexPos));
    oldVertexLocal = l;
}
