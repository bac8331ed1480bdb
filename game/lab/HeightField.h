#pragma once
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/lab/MapMesh.h"

// A square terrain as a grid of heights: filled from a height function (layered noise and
// shapes), with roads flattened into it, and turned into a mesh whose triangles the same surface
// query follows exactly.
class HeightField {
public:
    // A road: centre points (x, height, z) in order, and its half width (m) of driving surface.
    struct Road {
        std::vector<engine::Vector3> points;
        bool closed = false;
        float halfWidth = 4.5f;
    };

    // `cells` cells of `cellSize` metres a side, centred on the origin.
    HeightField(int cells, float cellSize);

    int cells() const { return cells_; }
    float cellSize() const { return cellSize_; }
    float half() const { return cells_ * cellSize_ * 0.5f; }

    // Sets every grid height from the function of (x, z).
    void Fill(const std::function<float(float, float)>& height);
    // Pulls the ground under and beside the roads to `below` metres under the road surface, and
    // blends it back to the ground as it was over `blend` metres beyond `margin` from the edge.
    void FlattenRoads(const std::vector<Road>& roads, float margin, float blend, float below);
    // Height of the triangulated surface at (x, z) (clamped to the field).
    float SurfaceHeight(float x, float z) const;
    float GridHeight(int i, int j) const { return h_[static_cast<std::size_t>(j * (cells_ + 1) + i)]; }

    // The terrain mesh: submesh 0 for gentle ground, 1 for slopes steeper than steepCos (the
    // cosine of the slope angle).
    MapMesh ToMesh(float steepCos) const;

    // Value noise in [-1, 1] at (x, z) on a lattice of the given spacing; `seed` picks the pattern.
    static float Noise(float x, float z, float spacing, unsigned seed);

private:
    int cells_;
    float cellSize_;
    std::vector<float> h_;
};

// The road as a drivable ribbon: surface 2 × halfWidth wide (submesh 0) and shoulders `shoulder`
// wide each side (submesh 1) sloping down onto the terrain. Points every `step` metres along it.
MapMesh RoadRibbon(const HeightField::Road& road, const HeightField& ground, float shoulder);
// A dashed centre line 0.2 m wide just above the road, for looks only.
MapMesh RoadLine(const HeightField::Road& road, float dash, float gap);
