#pragma once
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class MeshCollider;
class MeshFilter;
class SceneObject;
class Transform;
struct Collision;
} // namespace engine
class AttachToCollider;

// The vertex denter held by a Damager: on a hard enough contact every vertex within
// `damageRadius` of the contact point is pushed toward the damaged object's origin, by an amount
// that falls off with distance, scales with the impulse and is capped per vertex. The dent is
// applied on the next frame; mesh colliders are then rebuilt and pinned handles follow.
struct Damage {
    // The vertices of one mesh, in the mesh's own space.
    struct OriginalMeshVerts {
        std::vector<engine::Vector3> meshVerts;

        template <class V> void Fields(V& v) { v("meshVerts", meshVerts); }
    };

    bool automaticInstallation = true;   // collect the meshes at set-up
    bool meshDeformation = true;         // master switch
    engine::LayerMask damageFilter = engine::LayerMask::Everything();  // layers that dent
    float damageRadius = 0.5f;           // m around the contact point
    float damageMultiplier = 1;          // scale of the dent
    float maximumDamage = 0.5f;          // m a vertex may end from its undented place; <= 0: no cap
    float minimumCollisionImpulse = 1;   // weaker scaled impacts do not dent
    std::vector<OriginalMeshVerts> originalMeshData;  // per mesh: before any dent
    std::vector<OriginalMeshVerts> damagedMeshData;   // per mesh: dented
    bool deformingNow = false;           // a dent waits to be applied
    bool deformed = true;                // the waiting dent was applied
    bool recalculateNormals = true;
    bool recalculateBounds = true;
    std::vector<engine::Ref<engine::MeshFilter>> meshFilters;  // the meshes to dent
    std::vector<std::vector<engine::Vector3>> listofvertices;  // scratch per mesh
    engine::Vector3 contactPoint{};             // world point of the last dent
    std::vector<engine::Vector3> contactPoints;  // world points of the last contact
    engine::Ref<engine::SceneObject> damager;   // the damaged object; dents point to its origin
    std::vector<engine::Ref<AttachToCollider>> colliderAttaches;  // handles pinned to theCollider
    engine::Ref<engine::MeshCollider> theCollider;  // collider whose mesh the handles follow

    // Set-up: the meshes to dent, scratch lists, the pinned handles.
    void Initialize();
    // Records the undented and dented vertex copies (once), and feeds the first convex mesh
    // collider its mesh.
    void CheckMeshData();
    // Every frame: applies a waiting dent, rebuilds colliders, moves the pinned handles.
    void UpdateDamage();
    // Rebuilds every mesh collider that sits on a dented mesh's object.
    void UpdateColliders();
    // Dents every mesh whose nearest vertex lies within the radius of contactPoint.
    void DamageMesh(float impulse);
    // The vertex (in `placement`'s space) nearest to a world point, in world space (first on ties;
    // the placement's origin for an empty list).
    static engine::Vector3 NearestVertex(const engine::Transform& placement, const std::vector<engine::Vector3>& vertices,
                                         const engine::Vector3& point);
    // A contact start on the damaged object.
    void OnCollision(const engine::Collision& collision);
    // The mean of the last contact's points (world).
    engine::Vector3 ContactPointsMagnitude() const;

    template <class V> void Fields(V& v) {
        v("automaticInstallation", automaticInstallation);
        v("meshDeformation", meshDeformation);
        v("damageFilter", damageFilter);
        v("damageRadius", damageRadius);
        v("damageMultiplier", damageMultiplier);
        v("maximumDamage", maximumDamage);
        v("minimumCollisionImpulse", minimumCollisionImpulse);
        v("originalMeshData", originalMeshData);
        v("damagedMeshData", damagedMeshData);
        v("deformingNow", deformingNow);
        v("deformed", deformed);
        v("recalculateNormals", recalculateNormals);
        v("recalculateBounds", recalculateBounds);
        v("meshFilters", meshFilters);
        v("listofvertices", listofvertices);
        v("contactPoint", contactPoint);
        v("contactPoints", contactPoints);
        v("damager", damager);
        v("colliderAttaches", colliderAttaches);
        v("theCollider", theCollider);
    }

private:
    std::vector<engine::Vector3> ColliderVertices() const;
};
