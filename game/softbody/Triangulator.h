#pragma once
#include <vector>

#include "engine/math/Vector2.h"

// Ear clipping of a simple polygon (either winding): triangles as index triples into the outline,
// wound like the outline. Fewer than three points give none.
class Triangulator {
public:
    static std::vector<int> Triangulate(const std::vector<engine::Vector2>& outline);
};
