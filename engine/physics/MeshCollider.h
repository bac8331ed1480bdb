#pragma once
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/math/CollisionMesh.h"

namespace engine {

// A triangle mesh in object space (scaled by the object's scale). Convex colliders use the
// hull of the vertices. A non-convex mesh is static or kinematic only: on a moving body it
// collides as its convex hull (logged once). Setting the mesh again rebuilds the shape.
class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider, Collider)
public:
    bool convex() const { return convex_; }
    void SetConvex(bool value);

    // Copies the mesh; an invalid mesh (bad index, non-finite vertex) is refused with a logged error.
    // A mesh set again and again (a hull that follows its car) is copied into the collider's own
    // copy while nobody else holds it, without allocating once it has its size.
    void SetMesh(const CollisionMesh& mesh);
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    // Shares a mesh (it must not change afterwards; call SetMesh again to rebuild).
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
    // Removes the mesh: the collider takes part with no shape.
    void ClearMesh();
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
    // Bumped whenever the mesh is set (engine use).
    unsigned meshVersion() const { return meshVersion_; }

private:
    bool convex_ = false;
    // Refuses (logged) a mesh with a bad index, a non-finite vertex or a partial triangle.
    bool Accepts(const CollisionMesh& mesh) const;

    std::shared_ptr<const CollisionMesh> mesh_;
    bool ownsMesh_ = false;  // SetMesh made mesh_ (never a caller's shared mesh)
    unsigned meshVersion_ = 0;
};

} // namespace engine
