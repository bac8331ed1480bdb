#pragma once
#include <memory>

#include "engine/render/Mesh.h"

// A wheel made in code: a tyre with rounded shoulders around a dished rim with five spokes, its
// axle along x, the rim's face toward -x (turn it about y for the other side). Submeshes: tyre,
// rim, the dark holes between the spokes.
class WheelMesh {
public:
    // radius and width of the tyre (m, > 0).
    static std::shared_ptr<engine::Mesh> Build(float radius, float width);
};
