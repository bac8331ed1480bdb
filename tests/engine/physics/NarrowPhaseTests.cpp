#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"

using namespace engine;

namespace {

// Small balls, boxes and hulls against the box and hull children of a turned kinematic body and a
// turned static box step: where contacts start, last and end.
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

TEST_F(NarrowPhaseTests, BallsBoxesAndHullsDroppedOverTurnedBoxesAndHullsRestOnTopOrFallPast) {
    enum class Drop { Ball, Cube, HullCube };  // all 0.3 m across
    struct Case {
        const char* name;
        Drop drop;
        const char* target;  // the child or object it is dropped over
        float x, z;          // in that target's frame
        bool onTop;
    };
    const std::vector<Case> cases = {
        {"ball on the plate's middle", Drop::Ball, "Plate", 0.2f, 0.1f, true},
        {"ball near the plate's edge", Drop::Ball, "Plate", 0.95f, 0, true},
        {"ball near the plate's corner", Drop::Ball, "Plate", -0.95f, 0.55f, true},
        {"ball past the plate's end", Drop::Ball, "Plate", -1.3f, 0, false},
        {"ball on the slab's middle", Drop::Ball, "Slab", 0.3f, -0.3f, true},
        {"ball near a flat side of the slab", Drop::Ball, "Slab", 0, 0.66f, true},
        {"ball near a slab corner", Drop::Ball, "Slab", 0.76f, 0, true},
        {"ball past a slab corner", Drop::Ball, "Slab", 1.05f, 0, false},
        {"ball past a slab side", Drop::Ball, "Slab", -0.6f, -0.8f, false},
        {"ball on the step's middle", Drop::Ball, "Step", 0.15f, 0.1f, true},
        {"ball near the step's corner", Drop::Ball, "Step", 0.7f, -0.45f, true},
        {"ball past the step's side", Drop::Ball, "Step", 0, 0.75f, false},
        {"cube on the slab", Drop::Cube, "Slab", -0.35f, -0.3f, true},
        {"cube past the slab", Drop::Cube, "Slab", 0, -1.1f, false},
        {"hull cube on the plate", Drop::HullCube, "Plate", -0.4f, 0, true},
        {"hull cube on the slab", Drop::HullCube, "Slab", -0.3f, 0.3f, true},
        {"hull cube past a slab corner", Drop::HullCube, "Slab", 1.15f, 0, false},
        {"hull cube on the step", Drop::HullCube, "Step", -0.4f, 0.1f, true},
        {"hull cube past the step", Drop::HullCube, "Step", 1.1f, 0, false},
    };
    const float half = kRadius;
    auto make = [&](const Case& c) {
        if (c.drop == Drop::Ball) return Ball(c.name, {0, 10, 0}, half);
        if (c.drop == Drop::Cube) return Box(c.name, {0, 10, 0}, 1, {2 * half, 2 * half, 2 * half});
        SceneObject* o = SceneObject::Create(c.name);
        o->transform()->SetPosition({0, 10, 0});
        std::vector<Vector3> corners;
        for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
        auto* mesh = o->AddComponent<MeshCollider>();
        mesh->SetConvex(true);
        mesh->SetMesh(corners, {});
        o->AddComponent<Rigidbody>();
        return o;
    };
    Ground();
    // Half the bodies are made before the targets, half after: each side of a pair comes first once.
    std::vector<SceneObject*> dropped(cases.size());
    for (std::size_t i = 0; i < cases.size(); i += 2) dropped[i] = make(cases[i]);
    Target();
    Step();
    for (std::size_t i = 1; i < cases.size(); i += 2) dropped[i] = make(cases[i]);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Transform* over = SceneObject::Find(cases[i].target)->transform();
        auto* rb = dropped[i]->GetComponent<Rigidbody>();
        rb->SetPosition(over->TransformPoint({cases[i].x, kTop + half + 0.3f, cases[i].z}));
        rb->SetRotation(Quaternion::Euler(-80, 30, 5));  // on its side, square to neither target: it tips and settles
    }
    Frames(120);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const float rest = cases[i].onTop ? 1 + kTop + half : half;
        EXPECT_NEAR(dropped[i]->transform()->position().y, rest, 0.02f);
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
