#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"

using namespace engine;

namespace {

class ContinuousSweepTests : public PhysicsFixture {
protected:
    // A small continuous ball at 100 m/s along +z, 2 m a step: discrete steps alone skip anything
    // thinner than that.
    SceneObject* Shot(const Vector3& at, float speed = 100) {
        SceneObject* ball = Ball("Shot", at, 0.1f);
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

// Small fast balls fired at thin walls of each kind, head-on and slantwise, at up to 6 m a step:
// every ball stays on its own side. A ball flying past, close but clear, keeps its speed.
TEST_F(ContinuousSweepTests, FastBallsNeverPassThroughThinWallsOfAnyShape) {
    Physics::SetGravity(Vector3::zero());
    enum class Wall { Box, Mesh, Hull, Capsule, Ball };
    const struct {
        const char* name;
        Wall wall;
    } walls[] = {{"a 2 cm box", Wall::Box},
                 {"a two-triangle mesh", Wall::Mesh},
                 {"a convex hull", Wall::Hull},
                 {"a capsule", Wall::Capsule},
                 {"a ball", Wall::Ball}};
    for (const auto& w : walls) {
        SCOPED_TRACE(w.name);
        // The wall's face lies in the plane z = 5 (the capsule's and ball's nearest point on the
        // path), turned a little so that nothing lines up with the axes.
        SceneObject* wall = SceneObject::Create("Wall");
        wall->transform()->SetPosition({0, 0, 5});
        wall->transform()->SetRotation(Quaternion::Euler(7, 11, 0));
        switch (w.wall) {
            case Wall::Box: wall->AddComponent<BoxCollider>()->SetSize({6, 6, 0.02f}); break;
            case Wall::Mesh:
                wall->AddComponent<MeshCollider>()->SetMesh({{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}}, {0, 1, 2, 0, 2, 3});
                break;
            case Wall::Hull: {
                auto* hull = wall->AddComponent<MeshCollider>();
                hull->SetConvex(true);
                hull->SetMesh({{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}, {0, 0, 0.05f}}, {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0});
                break;
            }
            case Wall::Capsule: {
                auto* capsule = wall->AddComponent<CapsuleCollider>();
                capsule->SetRadius(0.05f);
                capsule->SetHeight(6);
                capsule->SetDirection(0);
                break;
            }
            case Wall::Ball: wall->AddComponent<SphereCollider>()->SetRadius(0.05f); break;
        }
        const bool narrow = w.wall == Wall::Ball;
        std::vector<SceneObject*> balls;
        for (float speed : {300.f, 150.f, 60.f}) {
            for (float slant : {0.f, 0.3f, -0.5f}) {
                const float row = speed == 300 ? 0.f : (speed == 150 ? 1.5f : -1.5f);
                if (narrow && slant != 0) continue;                 // one ball at the small ball,
                if (w.wall >= Wall::Capsule && row != 0) continue;  // one row at it and at the rod
                SceneObject* ball = Shot({narrow ? 0.f : slant * -2, row, 1.3f}, speed);
                ball->GetComponent<Rigidbody>()->SetVelocity(Vector3(narrow ? 0 : slant, 0, 1).normalized() * speed);
                balls.push_back(ball);
            }
        }
        // Past it: 15 cm clear of the wall's edge (or of the ball), along it.
        SceneObject* past = Shot({narrow ? 0.f : -2.f, narrow ? 0.3f : 3.4f, 3}, 100);
        Frames(8);
        const Vector3 normal = wall->transform()->rotation() * Vector3(0, 0, 1);
        for (SceneObject* ball : balls) {
            const float side = Vector3::Dot(ball->transform()->position() - wall->transform()->position(), normal);
            EXPECT_LT(side, 0.f) << ball->GetComponent<Rigidbody>()->velocity().magnitude();
        }
        EXPECT_EQ(past->GetComponent<Rigidbody>()->velocity().z, 100.f);
        for (SceneObject* ball : balls) SceneObject::Destroy(ball);
        SceneObject::Destroy(past);
        SceneObject::Destroy(wall);
        Frames(1);
    }
}

} // namespace
