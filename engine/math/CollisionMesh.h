#pragma once
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// Triangles for a mesh collider: vertex positions in the collider's own space and three vertex
// indices per triangle. Render meshes convert to this; the collider keeps its own copy.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    // True when every index is in range, the index count is a multiple of 3 and every vertex is finite.
    bool IsValid() const;
};

} // namespace engine
