/*
 * Checks that mesh data is well formed; an empty mesh passes, and degenerate or repeated triangles
 * are not looked for.
 */
#include "engine/math/CollisionMesh.h"

#include <cmath>

namespace engine {

bool CollisionMesh::IsValid() const {
    if (triangles.size() % 3 != 0) return false;
    for (const Vector3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    const int n = static_cast<int>(vertices.size());
    for (int i : triangles)
        if (i < 0 || i >= n) return false;
    return true;
}

} // namespace engine
