// Ray casts stay exact against large shapes (a wheel's short cast onto a big ground box).
#include "PhysicsFixture.h"

using namespace engine;

TEST_F(PhysicsFixture, ShortRaysOntoLargeBoxesMeasureExactly) {
    for (float size : {20.0f, 400.0f, 2000.0f}) {
        auto* g = Ground({size, 1, size}, {size * 0.25f, -0.5f, -size * 0.25f});
        for (float height : {0.3f, 0.453f, 0.511f}) {
            const auto hits = Physics::RaycastAll({1.3f, height, -0.7f}, Vector3::down(), 0.53f);
            ASSERT_EQ(hits.size(), 1u) << "box " << size << " from " << height;
            EXPECT_NEAR(hits[0].distance, height, 1e-4f) << "box " << size;
            EXPECT_NEAR(hits[0].point.y, 0, 1e-4f) << "box " << size;
        }
        SceneObject::DestroyImmediate(g);
    }
}
