#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class MeshCollider;
}
namespace ik {
class FabrikChain;
}

// A handle (typically the end of an IK chain) pinned to the nearest vertex of a dented mesh
// collider: when that vertex moves by more than 0.05 the handle moves with it and the IK chains
// around it switch on.
class AttachToCollider : public engine::Behaviour {
    ENGINE_COMPONENT(AttachToCollider, engine::Behaviour)
public:
    engine::Vector3 oldPos{};        // own world position at pinning
    engine::Vector3 oldVertexPos{};  // pinned vertex, world, at pinning
    engine::Ref<engine::MeshCollider> col;
    int vertexIndex = 0;
    engine::Vector3 oldVertexLocal{};  // pinned vertex in col's space at the last move
    engine::Ref<ik::FabrikChain> myFabric;  // the IK chain on this object, if any

    // Pins the handle to the vertex of V (col's mesh vertices) nearest to it.
    void Init(engine::MeshCollider* collider, const std::vector<engine::Vector3>& vertices);
    // Index of the vertex of V nearest to the handle, in col's space (first on ties; 0 when empty).
    int FindNearestVertex(const std::vector<engine::Vector3>& vertices) const;
    // Follows the pinned vertex of V when it moved by 0.05 or more.
    void UpdatePos(const std::vector<engine::Vector3>& vertices);
};
