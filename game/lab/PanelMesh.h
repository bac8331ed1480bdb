#pragma once
#include <functional>
#include <memory>
#include <set>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

namespace engine {
class Mesh;
}

// Mesh work the parts rig does on the built car bodies: pulling a surface's triangles out into a
// mesh of their own (a lamp unit), splitting a submesh in two (front and rear glass), and the
// bones and box a submesh or a whole panel uses. Triangles are picked by their centre (mesh frame).
class PanelMesh {
public:
    using TrianglePick = std::function<bool(const engine::Vector3& centre)>;

    // A new skinned mesh of the picked triangles of `submesh` (one submesh, same bones and bind
    // poses); the triangles leave `from`. Null when none is picked.
    static std::shared_ptr<engine::Mesh> Extract(engine::Mesh& from, int submesh, const TrianglePick& pick);
    // Moves the picked triangles of `submesh` into a new submesh at the end; its index, or -1
    // when none is picked.
    static int Split(engine::Mesh& mesh, int submesh, const TrianglePick& pick);
    // Appends the vertices and triangles of `other` (same bones) to submesh 0 of `into`.
    static void Append(engine::Mesh& into, const engine::Mesh& other);
    // Bones that carry any weight of the mesh.
    static std::set<int> UsedBones(const engine::Mesh& mesh);
    // Box around the vertices of one submesh (of all with submesh -1); false when it has none.
    static bool BoundsOf(const engine::Mesh& mesh, int submesh, engine::Bounds& out);
};
