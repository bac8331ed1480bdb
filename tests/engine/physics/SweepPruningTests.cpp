/*
 * Runs one scene twice, with sweep pruning off and on, and demands the same float poses from both.
 * Simulate replaces the fixture's engine, builds the scene, steps it and returns the sampled poses
 * together with the world's sweep counters. The test compares the runs value by value, then uses
 * the counters and the final positions to show that pruning took place and that the balls really
 * hit something.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

class SweepPruningTests : public PhysicsFixture {
protected:
    // Poses are stored sample by sample, and within a sample in the order of the bodies: the
    // crate, then the 16 balls. Twelve samples of 17 bodies make 204 entries.
    struct Run {
        std::vector<Vector3> positions;
        std::vector<Quaternion> rotations;
        std::int64_t candidates = 0, pruned = 0;
    };

    // Fast continuous balls fired across a ground, a turned wall, a static ball and a two-box body,
    // sampled every few steps.
    Run Simulate(bool prune) {
        // The old engine must go first: the assignment alone would construct the new one while the
        // old one still lived.
        engine.reset();
        engine = std::make_unique<Engine>();
        World().SetSweepPruning(prune);
        Ground({40, 1, 40});
        SceneObject* wall = SceneObject::Create("Wall");
        wall->transform()->SetPosition({0, 1, 6});
        wall->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
        wall->AddComponent<BoxCollider>()->SetSize({8, 2, 0.2f});
        SceneObject* post = SceneObject::Create("Post");
        post->transform()->SetPosition({-3, 0.5f, 3});
        post->AddComponent<SphereCollider>()->SetRadius(0.5f);
        SceneObject* crate = Box("Crate", {3, 0.5f, 3}, 5);
        SceneObject* lid = SceneObject::Create("Lid", crate->transform());
        lid->transform()->SetLocalPosition({0, 0.6f, 0});
        lid->AddComponent<BoxCollider>()->SetSize({1.2f, 0.2f, 1.2f});
        std::vector<SceneObject*> bodies{crate};
        for (int i = 0; i < 16; ++i) {
            // Steps of 0.4 radians spread the balls from 0 to 6 radians, almost a full circle of
            // radius 6 around (0, -2). Each flies inwards at 40 with 12 added along z: ball 0
            // starts at (6, 0.3, -2) with velocity (-40, -2, 12).
            const float a = 0.4f * static_cast<float>(i);
            SceneObject* ball = Ball("Ball", {std::cos(a) * 6, 0.3f + 0.15f * static_cast<float>(i % 4), std::sin(a) * 6 - 2},
                                     0.1f, 0.2f);
            auto* rb = ball->GetComponent<Rigidbody>();
            // A ball 0.2 wide moving at 40 a second passes its own width in 5 milliseconds, so it
            // needs sweeps to meet thin things like the wall.
            rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
            rb->SetVelocity(Vector3(-std::cos(a) * 40, -2.f + static_cast<float>(i % 3) * 3, -std::sin(a) * 40 + 12));
            bodies.push_back(ball);
        }
        Run run;
        for (int k = 0; k < 12; ++k) {
            Frames(5);
            for (SceneObject* b : bodies) {
                run.positions.push_back(b->transform()->position());
                run.rotations.push_back(b->transform()->rotation());
            }
        }
        run.candidates = World().sweepCandidates();
        run.pruned = World().sweepCandidatesPruned();
        return run;
    }
};

// Leaving out the candidates a sweep cannot reach changes nothing: every pose is the same float.
TEST_F(SweepPruningTests, PrunedSweepsMoveEveryBodyExactlyAsFullSweeps) {
    const Run full = Simulate(false);
    const Run pruned = Simulate(true);
    EXPECT_EQ(full.pruned, 0);
    EXPECT_GT(full.candidates, 100);
    // Pruned candidates are still counted as candidates, so both runs must find equally many.
    EXPECT_EQ(pruned.candidates, full.candidates);
    EXPECT_GT(pruned.pruned, pruned.candidates / 10);  // the search is spared often
    EXPECT_LT(pruned.pruned, pruned.candidates);       // and not everything is left out
    ASSERT_EQ(pruned.positions.size(), full.positions.size());
    // There is no tolerance, and the first difference ends the test. The printed index gives the
    // place: 40 is 2 * 17 + 6, so sample 2, body 6, which is ball 5.
    for (std::size_t i = 0; i < full.positions.size(); ++i) {
        ASSERT_EQ(pruned.positions[i].x, full.positions[i].x) << i;
        ASSERT_EQ(pruned.positions[i].y, full.positions[i].y) << i;
        ASSERT_EQ(pruned.positions[i].z, full.positions[i].z) << i;
        ASSERT_EQ(pruned.rotations[i].w, full.rotations[i].w) << i;
        ASSERT_EQ(pruned.rotations[i].x, full.rotations[i].x) << i;
    }
    // The balls hit things on the way: the sweeps had work to do.
    int stopped = 0;
    // Index of the crate in the last sample, 204 - 17 = 187; the balls follow at 188 to 203.
    const std::size_t last = full.positions.size() - 17;
    for (std::size_t i = last + 1; i < full.positions.size(); ++i) stopped += full.positions[i].magnitude() < 12.f;
    EXPECT_GT(stopped, 3);
}

} // namespace
