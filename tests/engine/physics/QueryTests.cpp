#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

class QueryTests : public PhysicsFixture {};

TEST_F(QueryTests, RaycastFindsTheNearestColliderWithPointNormalAndDistance) {
    Ground();
    SceneObject* box = Box("Box", {0, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.get(), box->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody(), box->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 7.f));
    auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider->gameObject()->name, "Ground");
}

} // namespace
