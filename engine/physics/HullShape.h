#pragma once
// The convex hull shape the world builds for convex mesh colliders: Bullet's hull with a faster
// support search (engine/physics only).
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

// GJK and EPA ask a hull for its farthest point along a direction a dozen times per contact, and
// Bullet answers by a dot product with every point in turn. A car hull has dozens of points, so
// that loop was most of the narrow phase. This shape keeps a copy of its points in lanes (the x, y
// and z of eight points side by side) and searches eight or four at a time, as the processor
// allows, with the same products in the same order and the same tie rule (the first point of the
// largest product wins), so it returns exactly the point Bullet's loop returns.
//
// Bullet's own collision code answers hull shapes by a loop of its own, bypassing any override,
// so this shape carries a custom polyhedral type: Bullet then asks the shape itself. Every other
// answer (box, margin, inertia, points) is the hull's.
class HullShape : public btConvexHullShape {
public:
    static constexpr int kShapeType = CUSTOM_POLYHEDRAL_SHAPE_TYPE;

    HullShape();  // no points yet: add them, then call PointsChanged()

    // Call after adding points (`addPoint(p, false)`) or moving them through `getUnscaledPoints()`:
    // refreshes the cached box and the lanes. Until then the support search would use old points.
    void PointsChanged();

    // The point farthest along `dir` (without margin), the first such point on ties.
    btVector3 localGetSupportingVertexWithoutMargin(const btVector3& dir) const override;
    // Bullet's scaling of the points, with the lanes refreshed.
    void setLocalScaling(const btVector3& scaling) override;

    // Whether searches use eight lanes where the processor has them (the default) or four; for
    // tests of both. Returns whether eight lanes are in use now.
    static bool UseWideLanes(bool wide);

    // Eight points side by side, a whole block for the wide search, two halves for the narrow one.
    struct alignas(32) Block {
        float x[8], y[8], z[8];
    };

private:
    int Farthest(const btVector3& dir) const;

    std::vector<Block> blocks_;
    int lanePoints_ = 0;  // points the blocks were filled from
};

} // namespace engine
