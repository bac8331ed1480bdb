#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"

using namespace engine;

namespace {

// Small balls against the boxes and hulls of a turned kinematic body (its children) and of a turned
// static step: where contacts start, last and end.
class NarrowPhaseTests : public PhysicsFixture {
protected:
    static constexpr float kRadius = 0.15f;
    static constexpr float kTop = 0.2f;  // height of every target's top face above its centre

    // A kinematic body at (0, 1, 0) turned 30 degrees: a 2 x 0.4 x 1.2 box child on its left, a
    // hexagonal slab hull (corner radius 0.8, 0.4 thick) on its right.
    SceneObject* Target() {
        SceneObject* body = SceneObject::Create("Target");
        body->transform()->SetPosition({0, 1, 0});
        body->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
        SceneObject* box = SceneObject::Create("Plate", body->transform());
        box->transform()->SetLocalPosition({-1.5f, 0, 0});
        box->AddComponent<BoxCollider>()->SetSize({2, 2 * kTop, 1.2f});
        SceneObject* hull = SceneObject::Create("Slab", body->transform());
        hull->transform()->SetLocalPosition({1.5f, 0, 0});
        std::vector<Vector3> points;
        for (int i = 0; i < 6; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 3;
            for (float y : {-kTop, kTop}) points.push_back({0.8f * std::cos(a), y, 0.8f * std::sin(a)});
        }
        auto* mesh = hull->AddComponent<MeshCollider>();
        mesh->SetConvex(true);
        mesh->SetMesh(points, {});
        body->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return body;
    }
    SceneObject* Step() {
        SceneObject* step = SceneObject::Create("Step");
        step->transform()->SetPosition({0, 1, 3});
        step->transform()->SetRotation(Quaternion::Euler(0, -20, 0));
        step->AddComponent<BoxCollider>()->SetSize({1.5f, 2 * kTop, 1});
        return step;
    }
};

TEST_F(NarrowPhaseTests, BallsDroppedOverTurnedBoxesAndHullsRestOnTopOrFallPast) {
    struct Case {
        const char* name;
        const char* target;  // the child or object it is dropped over
        float x, z;          // in that target's frame
        bool onTop;
    };
    const std::vector<Case> cases = {
        {"plate middle", "Plate", 0.2f, 0.1f, true},
        {"plate near its edge", "Plate", 0.95f, 0, true},
        {"plate near its corner", "Plate", -0.95f, 0.55f, true},
        {"past the plate's end", "Plate", -1.3f, 0, false},
        {"slab middle", "Slab", 0, 0, true},
        {"slab near a flat side", "Slab", 0, 0.66f, true},
        {"slab near a corner", "Slab", 0.76f, 0, true},
        {"past a slab corner", "Slab", 1.05f, 0, false},
        {"past a slab side", "Slab", -0.6f, -0.8f, false},
        {"step middle", "Step", 0, 0, true},
        {"step near its corner", "Step", 0.7f, -0.45f, true},
        {"past the step's side", "Step", 0, 0.75f, false},
    };
    Ground();
    // Half the balls are made before the targets, half after: each side of a pair comes first once.
    std::vector<SceneObject*> balls(cases.size());
    for (std::size_t i = 0; i < cases.size(); i += 2) balls[i] = Ball(cases[i].name, {0, 10, 0}, kRadius);
    Target();
    Step();
    for (std::size_t i = 1; i < cases.size(); i += 2) balls[i] = Ball(cases[i].name, {0, 10, 0}, kRadius);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Transform* over = SceneObject::Find(cases[i].target)->transform();
        const Vector3 at = over->TransformPoint({cases[i].x, kTop + kRadius + 0.3f, cases[i].z});
        balls[i]->GetComponent<Rigidbody>()->SetPosition(at);
        balls[i]->transform()->SetPosition(at);
    }
    Frames(120);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const float rest = cases[i].onTop ? 1 + kTop + kRadius : kRadius;
        EXPECT_NEAR(balls[i]->transform()->position().y, rest, 0.02f);
    }
}

TEST_F(NarrowPhaseTests, ABallRisingOffABoxOrHullEndsItsContactAtOnceAndStartsItAgainComingBack) {
    Ground();
    Target();
    Step();
    for (const char* over : {"Plate", "Slab", "Step"}) {
        SCOPED_TRACE(over);
        const Transform* under = SceneObject::Find(over)->transform();
        SceneObject* ball = Ball(std::string("Ball on ") + over, under->TransformPoint({0.1f, kTop + kRadius + 0.05f, 0}), kRadius);
        auto* seen = ball->AddComponent<ContactRecorder>();
        auto* rb = ball->GetComponent<Rigidbody>();
        Frames(40);
        rb->SetUseGravity(false);
        Frames(2);
        ASSERT_GT(seen->enters, 0);
        const int enters = seen->enters, exits = seen->exits;
        ASSERT_EQ(enters, exits + 1);  // touching
        // 1 cm a step: clear of the face after the first step, near enough for the bounding boxes
        // to overlap for a few more.
        rb->SetVelocity({0, 0.5f, 0});
        Frames(2);
        EXPECT_EQ(seen->exits, exits + 1);
        Frames(1);
        rb->SetVelocity({0, -0.5f, 0});
        Frames(4);
        EXPECT_EQ(seen->enters, enters + 1);
        EXPECT_EQ(seen->exits, exits + 1);
        ball->SetActive(false);
    }
}

} // namespace
