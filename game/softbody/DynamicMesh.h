#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/CollisionMesh.h"
#include "engine/math/Vector3.h"

namespace engine {
class Mesh;
class MeshCollider;
class Transform;
} // namespace engine
namespace traffic {
class TrafficVehicle;
}
class PostProcessJpint;
class TheSolver;

// The car's collision hull: a mesh collider whose vertices follow the car's nodes. Each hull
// vertex is bound once to its nearest node and rebuilt from the node positions, so a dented car
// collides with its dented shape. A vertex sits kInsetRadii node radii inside its node (toward
// the car's upright axis) and hulls meet only other hulls: the nodes still take every hit and
// crumple, and the hulls keep two cars from pushing through the gaps between nodes. Checked every frame while the car's skin may move (its solver runs or
// settles) and rebuilt when a vertex is kRebuildDistance off; a resting car keeps its last hull.
// Without an authored mesh the hull has one vertex on each node. Switched on only when cars can
// hit each other.
class DynamicMesh : public engine::Behaviour {
    ENGINE_COMPONENT(DynamicMesh, engine::Behaviour)
public:
    // How far inside its node (in node radii, toward the car's upright axis) a hull vertex sits.
    static constexpr float kInsetRadii = 3;
    // A node this far (m) from its hull vertex makes the frame's rebuild.
    static constexpr float kRebuildDistance = 0.01f;

    engine::Ref<engine::Transform> sphereParent;    // an ancestor of the car's nodes
    std::vector<engine::Vector3> vertices;          // nodes' node-local positions at start
    std::vector<engine::Ref<PostProcessJpint>> ppj; // the nodes, same order
    std::shared_ptr<engine::Mesh> mesh;             // the hull's own mesh
    engine::Ref<engine::MeshCollider> mc;           // the hull collider
    std::vector<engine::Ref<engine::Transform>> coords;  // per hull vertex: the node it follows
    float offsetY = -0.36f;                         // the node container's drop under the body
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // traffic cars only
    std::vector<engine::Vector3> verticess;         // scratch for rebuilding

    // Hull vertices := their nodes' node-local positions; the collider is rebuilt.
    void UpdateMesh();
    // Authoring: a flat mesh from `vertices` (x, y; z = 0) by ear clipping.
    std::shared_ptr<engine::Mesh> BuildFlatMesh() const;
    // The layer hulls are on ("CarHull"), made on first use; it collides only with itself.
    static int HullLayer();
    // Hull rebuilds so far (benchmarks, reports).
    std::int64_t rebuilds() const { return rebuilds_; }

    // In "GridMap1" outside a level play test the hull switches itself off.
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Hull vertex k: its node's node-local position, moved kInsetRadii node radii toward the upright axis.
    engine::Vector3 HullPoint(std::size_t k) const;

    engine::Ref<TheSolver> solver_;
    std::vector<float> insets_;  // per hull vertex (m)
    engine::CollisionMesh hullShape_;  // the rebuilt hull, on its way into the collider
    std::int64_t rebuilds_ = 0;
};
