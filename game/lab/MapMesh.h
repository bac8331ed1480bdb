#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// A mesh a map generator builds: vertices with optional UVs and normals, triangles in one or more
// submeshes (one material each). Written as a mesh content file, coordinates rounded to the
// centimetre (UVs to 1/1000) so files stay small and read back the same everywhere.
struct MapMesh {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;        // empty, or one per vertex
    std::vector<engine::Vector3> normals;   // empty (the loader makes them), or one per vertex
    std::vector<std::vector<int>> submeshes{1};

    int AddVertex(const engine::Vector3& p);
    int AddVertex(const engine::Vector3& p, const engine::Vector2& texcoord);
    // The front is where Cross(b - a, c - a) points (the engine draws that side).
    void AddTriangle(int a, int b, int c, int submesh = 0);
    // Two triangles a-b-c and a-c-d; the front is where Cross(b - a, c - a) points.
    void AddQuad(int a, int b, int c, int d, int submesh = 0);
    // The same quad wound so that its front faces the given direction.
    void AddQuadFacing(int a, int b, int c, int d, const engine::Vector3& front, int submesh = 0);
    // A box of the given size centred at the centre, flat faces (24 vertices).
    void AddBox(const engine::Vector3& centre, const engine::Vector3& size, int submesh = 0);
    int triangleCount() const;

    nlohmann::json ToJson() const;
};
