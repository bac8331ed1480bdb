// A joint switches collisions off between its own two bodies and no others: balls dropped onto a
// kinematic plate that carries many joints fall through it only when one of those joints ties
// them to the plate with collisions off.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"

using namespace engine;

namespace {

class JointCollisionTests : public PhysicsFixture {
protected:
    // A joint leaving every axis free, so it holds nothing and only decides about collisions.
    static ConfigurableJoint* Tie(SceneObject& from, Rigidbody* to, bool collide) {
        auto* j = from.AddComponent<ConfigurableJoint>();
        j->connectedBody = to;
        j->enableCollision = collide;
        return j;
    }
    static Rigidbody* Kinematic(SceneObject* o) {
        auto* rb = o->GetComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        return rb;
    }
};

TEST_F(JointCollisionTests, OnlyAJointToThePlateWithCollisionsOffLetsABallThrough) {
    Rigidbody* plate = Kinematic(Box("Plate", {0, 1, 0}, 10, {12, 0.2f, 4}));
    Rigidbody* elsewhere = Kinematic(Box("Elsewhere", {0, 1, 30}, 10));
    struct Case {
        const char* name;
        Rigidbody* tiedTo;  // null: no joint
        bool collide;
        bool removeJoint;  // the joint is destroyed before the drop
        bool fallsThrough;
    };
    const Case cases[] = {
        {"free ball", nullptr, false, false, false},
        {"tied to the plate", plate, false, false, true},
        {"tied to the plate, second", plate, false, false, true},
        {"tied to the plate, colliding", plate, true, false, false},
        {"tied elsewhere", elsewhere, false, false, false},
        {"tie removed", plate, false, true, false},
    };
    std::vector<SceneObject*> balls;
    float x = -5;
    for (const Case& c : cases) {
        SceneObject* ball = Ball(c.name, {x, 2, 0}, 0.25f, 1);
        x += 2;
        if (c.tiedTo) Tie(*ball, c.tiedTo, c.collide);
        balls.push_back(ball);
    }
    // A box with joints of its own to the plate and elsewhere: two bodies with several entries each.
    SceneObject* box = Box("tied box", {5, 2, 0}, 1, {0.5f, 0.5f, 0.5f});
    Tie(*box, plate, false);
    Tie(*box, elsewhere, false);
    Frames(2);
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (cases[i].removeJoint) SceneObject::DestroyImmediate(balls[i]->GetComponent<ConfigurableJoint>());
    Frames(50);

    for (std::size_t i = 0; i < balls.size(); ++i) {
        const float y = balls[i]->transform()->position().y;
        if (cases[i].fallsThrough) EXPECT_LT(y, 0.5f) << cases[i].name;
        else EXPECT_NEAR(y, 1.35f, 0.05f) << cases[i].name;
    }
    EXPECT_LT(box->transform()->position().y, 0.5f) << "tied box";
}

} // namespace
