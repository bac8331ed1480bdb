#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/LayerMask.h"

using namespace engine;

namespace {

class ContinuousSweepTests : public PhysicsFixture {
protected:
    // A small continuous ball at 100 m/s along +z, 2 m a step: discrete steps alone skip anything
    // thinner than that.
    SceneObject* Shot(const Vector3& at, float speed = 100) {
        SceneObject* ball = Ball("Bullet", at, 0.1f);
        auto* rb = ball->GetComponent<Rigidbody>();
        rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
        rb->SetVelocity({0, 0, speed});
        return ball;
    }
};

// A body's child that the ball does not collide with (its layer, an ignored pair, a trigger) lets
// it through untouched, though another child of the same body collides with it; a child it
// collides with stops it.
TEST_F(ContinuousSweepTests, ABodysChildTheBallIgnoresNeitherStopsNorSlowsIt) {
    Physics::SetGravity(Vector3::zero());
    const int sphereLayer = LayerMask::NameToLayer("Sphere");
    ASSERT_GE(sphereLayer, 0);
    enum class Cut { None, Layer, Pair, Trigger };
    const struct {
        const char* name;
        Cut cut;
    } cases[] = {{"collides: stopped", Cut::None},
                 {"plate on an ignored layer", Cut::Layer},
                 {"plate and ball an ignored pair", Cut::Pair},
                 {"plate a trigger", Cut::Trigger}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A heavy body: a thin plate across the ball's path and a block beside it.
        SceneObject* body = SceneObject::Create("Carrier");
        body->transform()->SetPosition({0, 0, 5});
        body->AddComponent<Rigidbody>()->SetMass(50);
        SceneObject* plate = SceneObject::Create("Plate", body->transform());
        auto* plateCollider = plate->AddComponent<BoxCollider>();
        plateCollider->SetSize({2, 2, 0.1f});
        SceneObject* block = SceneObject::Create("Block", body->transform());
        block->transform()->SetLocalPosition({4, 0, 0});
        block->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        SceneObject* ball = Shot({0, 0, 0.9f});
        if (c.cut == Cut::Layer) {
            plate->layer = sphereLayer;
            Physics::IgnoreLayerCollision(0, sphereLayer);
        }
        if (c.cut == Cut::Pair) Physics::IgnoreCollision(ball->GetComponent<Collider>(), plateCollider);
        if (c.cut == Cut::Trigger) plateCollider->SetIsTrigger(true);
        Frames(5);
        const float z = ball->transform()->position().z;
        if (c.cut == Cut::None) {
            EXPECT_LT(z, body->transform()->position().z - 0.1f);  // still on the near side of the plate
        } else {
            EXPECT_GT(z, 9.f);
            EXPECT_EQ(ball->GetComponent<Rigidbody>()->velocity().z, 100.f);  // no predictive contact slowed it
            EXPECT_EQ(body->transform()->position().z, 5.f);
        }
        Physics::IgnoreLayerCollision(0, sphereLayer, false);
        SceneObject::Destroy(ball);
        SceneObject::Destroy(body);
        Frames(1);
    }
}

} // namespace
