#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/TypeBuilder.h"

using namespace engine;

ENGINE_REGISTER(ContactRecorder) {}

namespace {

class ContactTests : public PhysicsFixture {};

TEST_F(ContactTests, BoxFallsUnderGravityAndRestsOnTheGround) {
    Ground();
    SceneObject* box = Box("Box", {0, 3, 0}, 2);
    Frames(10);
    EXPECT_LT(box->transform()->position().y, 3.f);
    EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().y, -1.f);
    Frames(150);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().magnitude(), 0.f, 0.05f);
}

TEST_F(ContactTests, DroppedBoxReportsStartEveryStepPersistenceAndTheRecord) {
    SceneObject* ground = Ground();
    SceneObject* box = Box("Box", {0, 1.2f, 0}, 2);
    auto* onBox = box->AddComponent<ContactRecorder>();
    auto* onGround = ground->AddComponent<ContactRecorder>();
    int stepsUntilEnter = 0;
    while (onBox->enters == 0 && stepsUntilEnter < 100) {
        Frames(1);
        ++stepsUntilEnter;
    }
    ASSERT_EQ(onBox->enters, 1);
    EXPECT_EQ(onGround->enters, 1);
    EXPECT_EQ(onBox->stays, 0);
    Frames(20);
    EXPECT_EQ(onBox->enters, 1);
    EXPECT_EQ(onBox->stays, 20);  // one per step while touching
    EXPECT_EQ(onGround->stays, 20);
    EXPECT_EQ(onBox->exits, 0);

    const Collision& c = onBox->firstEnter;
    EXPECT_EQ(c.gameObject.get(), ground);
    EXPECT_EQ(c.collider.get(), ground->GetComponent<Collider>());
    EXPECT_FALSE(c.rigidbody);  // the ground is static
    EXPECT_EQ(c.thisCollider.get(), box->GetComponent<Collider>());
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);  // from the ground toward the box
        EXPECT_NEAR(p.point.y, 0.f, 0.05f);
        EXPECT_EQ(p.thisCollider.get(), box->GetComponent<Collider>());
        EXPECT_EQ(p.otherCollider.get(), ground->GetComponent<Collider>());
    }
    // Falling 0.7 m: the ground moves up relative to the box, the impulse pushes the box up.
    EXPECT_GT(c.relativeVelocity.y, 2.f);
    EXPECT_GT(c.impulse.y, 0.f);
    // The ground's view is the mirror image.
    const Collision& g = onGround->firstEnter;
    EXPECT_EQ(g.gameObject.get(), box);
    EXPECT_EQ(g.rigidbody.get(), box->GetComponent<Rigidbody>());
    EXPECT_NEAR(g.contacts[0].normal.y, -1.f, 1e-3f);
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(g.impulse.y, -c.impulse.y, 1e-3f);
    // Resting: the impulse per step carries the weight (m g dt).
    EXPECT_NEAR(onBox->lastStay.impulse.y, 2 * 9.81f * 0.02f, 0.05f);
}

TEST_F(ContactTests, SphereRollingOffTheBoxEndsItsContactOnce) {
    Ground();
    SceneObject* box = SceneObject::Create("Platform");
    box->transform()->SetPosition({0, 0.5f, 0});
    box->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    auto* onPlatform = box->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 1.5f, 0}, 0.5f);
    auto* onBall = ball->AddComponent<ContactRecorder>();
    Frames(5);
    ASSERT_EQ(onPlatform->enters, 1);
    ball->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    Frames(100);
    EXPECT_EQ(onPlatform->enters, 1);
    EXPECT_EQ(onPlatform->exits, 1);
    EXPECT_GT(ball->transform()->position().x, 1.5f);
    // The ball then lands on the ground: platform start, platform end, ground start.
    ASSERT_GE(onBall->log.size(), 3u);
    EXPECT_EQ(onBall->log[0], "enter:Platform");
    EXPECT_EQ(onBall->log[1], "exit:Platform");
    EXPECT_EQ(onBall->log[2], "enter:Ground");
}

} // namespace
