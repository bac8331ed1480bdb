/*
 * Tests boxes, rays, planes and rectangles with small numbers that can be worked out by hand. The
 * box tests share a fixture, and those that change a box work on a copy. The checks also pin the
 * edge rules: box faces belong to the box, while a rectangle owns its min edges but not its max
 * edges.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"

using engine::Bounds;
using engine::Plane;
using engine::Ray;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using mathtest::Near;

namespace {

// A box from (-1, 0, 2) to (3, 2, 4).
class BoxTest : public ::testing::Test {
protected:
    // Center is (1, 1, 3) and extents are half the size, (2, 1, 1). Each test gets a newly built
    // fixture.
    Bounds box = Bounds::FromMinMax({-1, 0, 2}, {3, 2, 4});
};

TEST_F(BoxTest, ShapeAndGrowth) {
    EXPECT_EQ(box.center, Vector3(1, 1, 3));
    EXPECT_EQ(box.extents, Vector3(2, 1, 1));
    EXPECT_EQ(box.size(), Vector3(4, 2, 2));
    EXPECT_EQ(Bounds::FromCenterSize({1, 1, 3}, {4, 2, 2}), box);

    Bounds grown = box;
    // Only the sides that fall short move: min y goes from 0 to -1 and max x from 3 to 5.
    grown.Encapsulate(Vector3(5, -1, 3));
    EXPECT_EQ(grown.min(), Vector3(-1, -1, 2));
    EXPECT_EQ(grown.max(), Vector3(5, 2, 4));
    grown.Encapsulate(Vector3(0, 0, 3)); // already inside: no change
    EXPECT_EQ(grown.max(), Vector3(5, 2, 4));
    // The second value is extents, not size, so this box spans 9 to 11 on z and only the max z has
    // to grow.
    grown.Encapsulate(Bounds{{0, 0, 10}, {1, 1, 1}});
    EXPECT_EQ(grown.min(), Vector3(-1, -1, 2));
    EXPECT_EQ(grown.max(), Vector3(5, 2, 11));

    Bounds expanded = box;
    // The amount is added to the full size, so each face moves out by 1.
    expanded.Expand(2.0f);
    EXPECT_EQ(expanded.size(), Vector3(6, 4, 4));
    expanded.SetMinMax({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(expanded.center, Vector3(0.5f, 1, 1.5f));
}

TEST_F(BoxTest, ContainsIntersectsAndClosestPoint) {
    EXPECT_TRUE(box.Contains({1, 1, 3}));
    EXPECT_TRUE(box.Contains({3, 2, 4})); // faces count
    EXPECT_FALSE(box.Contains({3.01f, 1, 3}));
    EXPECT_TRUE(box.Intersects(Bounds::FromMinMax({3, 0, 2}, {5, 1, 3}))); // touching
    // A gap on one axis is enough to separate two boxes; here x is apart by 0.5 while y and z
    // overlap.
    EXPECT_FALSE(box.Intersects(Bounds::FromMinMax({3.5f, 0, 2}, {5, 1, 3})));
    EXPECT_FALSE(box.Intersects(Bounds::FromMinMax({0, 0, 5}, {1, 1, 6})));
    // Each axis clamps on its own: x 10 to 3, y 1 stays, z -5 to 2.
    EXPECT_EQ(box.ClosestPoint({10, 1, -5}), Vector3(3, 1, 2));
    EXPECT_EQ(box.ClosestPoint({0, 1, 3}), Vector3(0, 1, 3));
    EXPECT_FLOAT_EQ(box.SqrDistance({10, 1, 2}), 49.0f);
}

TEST_F(BoxTest, RayHitsFromOutsideAndInside) {
    float d = -1;
    // The ray normalises its direction, so the result is a length: from z = -6 to the face at z =
    // 2 is 8, not 8 / 5.
    EXPECT_TRUE(box.IntersectRay(Ray({1, 1, -6}, {0, 0, 5}), d));
    EXPECT_FLOAT_EQ(d, 8.0f);
    // A start inside the box counts as a hit at 0, not at the exit face.
    EXPECT_TRUE(box.IntersectRay(Ray({1, 1, 3}, {1, 0, 0}), d));
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_FALSE(box.IntersectRay(Ray({1, 1, -6}, {0, 0, -1}), d)); // pointing away
    EXPECT_FALSE(box.IntersectRay(Ray({1, 5, -6}, {0, 0, 1}), d));  // parallel, above
    EXPECT_TRUE(box.IntersectRay(Ray({-3, 3, 3}, {1, -1, 0}), d));  // diagonal onto the top edge
    // The ray is below the top from (-2, 2, 3) on, but enters only when x reaches -1, at (-1, 1,
    // 3): sqrt(2 * 2 + 2 * 2).
    EXPECT_NEAR(d, std::sqrt(8.0f), 1e-5f);
}

TEST(Ray, DirectionIsNormalisedAndPointsAlong) {
    const Ray ray({1, 2, 3}, {0, 0, 10});
    EXPECT_EQ(ray.direction, Vector3::forward());
    EXPECT_EQ(ray.GetPoint(2.5f), Vector3(1, 2, 5.5f));
    // A zero direction has no length to divide by and stays zero instead of turning into NaN.
    EXPECT_EQ(Ray({}, Vector3::zero()).direction, Vector3::zero());
}

TEST(Plane, DistanceSideAndRaycast) {
    const Plane floor(Vector3(0, 3, 0), Vector3(7, 2, -1)); // y = 2, normal up
    EXPECT_EQ(floor.normal, Vector3::up());
    // The distance is minus Dot(normal, point), so height is Dot(normal, p) + distance: y = 5
    // gives 5 - 2 = 3.
    EXPECT_FLOAT_EQ(floor.distance, -2.0f);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({1, 5, 1}), 3.0f);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({1, -1, 1}), -3.0f);
    EXPECT_TRUE(floor.GetSide({0, 2.5f, 0}));
    EXPECT_FALSE(floor.GetSide({0, 1.5f, 0}));
    EXPECT_EQ(floor.ClosestPointOnPlane({4, 9, 4}), Vector3(4, 2, 4));

    struct Case {
        Ray ray;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {Ray({0, 5, 0}, {0, -1, 0}), true, 3},
        {Ray({0, 5, 0}, {0, -1, 1}), true, 3 * std::sqrt(2.0f)},
        {Ray({0, 5, 0}, {0, 1, 0}), false, -3}, // pointing away: behind the origin
        {Ray({0, 5, 0}, {1, 0, 0}), false, 0},  // parallel
        {Ray({0, 0, 0}, {0, 1, 0}), true, 2},   // from below
    };
    for (const auto& c : cases) {
        // The output is written on a miss too, so 99 must be replaced by -3 or 0 in the rows
        // without a hit.
        float enter = 99;
        EXPECT_EQ(floor.Raycast(c.ray, enter), c.hit) << c.ray;
        EXPECT_NEAR(enter, c.enter, 1e-5f) << c.ray;
    }
    // Three points: normal along Cross(b - a, c - a).
    const Plane p3({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
    // b - a = (0, 0, 1) and c - a = (1, 0, 0), whose cross product is (0, 1, 0). Swapping b and c
    // would flip the normal.
    EXPECT_TRUE(Near(p3.normal, Vector3::up()));
    EXPECT_NEAR(p3.distance, -1.0f, 1e-6f);
}

TEST(Rect, EdgesContainsAndOverlaps) {
    // The arguments are x, y, width and height, so the max edges are 1 + 4 and 2 + 3.
    const Rect r(1, 2, 4, 3);
    EXPECT_FLOAT_EQ(r.xMax(), 5);
    EXPECT_FLOAT_EQ(r.yMax(), 5);
    EXPECT_EQ(r.center(), Vector2(3, 3.5f));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 5), r);
    EXPECT_TRUE(r.Contains({1, 2}));  // min edges inside
    EXPECT_FALSE(r.Contains({5, 3})); // max edges outside
    EXPECT_FALSE(r.Contains({0.9f, 3}));
    EXPECT_TRUE(r.Overlaps(Rect(4, 4, 2, 2)));
    EXPECT_FALSE(r.Overlaps(Rect(5, 2, 2, 2))); // touching only
    EXPECT_FALSE(r.Overlaps(Rect(1, 6, 1, 1)));
}

} // namespace
