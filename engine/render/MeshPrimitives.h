#pragma once
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace engine {

// Procedural meshes for content, tools and tests, centred on the origin, with normals, UVs and
// bounds, faces clockwise seen from outside (as the renderer draws front faces).
class MeshPrimitives {
public:
    // A box of the given size (each side > 0), 24 vertices with flat faces.
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::one());
    // A UV sphere: radius > 0, segments around (>= 3), rings from pole to pole (>= 2).
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // An upright cylinder along y with capped ends: radius, height > 0, segments >= 3.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
    // A flat rectangle in the xz plane facing up, split into subdivisions × subdivisions cells.
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
    // A box with rounded edges and corners of the given radius (clamped to half the smallest side),
    // segments steps per rounded quarter (>= 1).
    static std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float radius, int segments = 3);
    // A unit square in the xy plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
};

} // namespace engine
