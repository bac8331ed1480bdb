#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

class RefilterTests : public PhysicsFixture {
protected:
    struct Run {
        std::vector<Vector3> positions;
        std::vector<Quaternion> rotations;
        std::vector<std::string> contacts;  // every body's contact log, in order
    };

    // A pile of boxes, balls and a two-box body dropped by a static wall, with ignores switched on
    // and off while they touch: one collider against several in a row (as a part coming loose
    // does), a body against the wall and the ground, a layer pair and a trigger. Poses every frame.
    Run Simulate(bool inPlace) {
        engine.reset();
        engine = std::make_unique<Engine>();
        World().SetInPlaceRefilter(inPlace);
        SceneObject* ground = Ground({20, 1, 20});
        SceneObject* wall = SceneObject::Create("Wall");
        wall->transform()->SetPosition({1.6f, 1, 0});
        wall->AddComponent<BoxCollider>()->SetSize({0.2f, 2, 4});
        std::vector<SceneObject*> bodies;
        for (int i = 0; i < 12; ++i) {
            const Vector3 at(0.55f * static_cast<float>(i % 4) - 0.8f, 0.5f + 0.9f * static_cast<float>(i / 4),
                             0.3f * static_cast<float>(i % 3) - 0.3f);
            bodies.push_back(i % 3 == 1 ? Ball("Ball" + std::to_string(i), at, 0.3f, 1)
                                        : Box("Box" + std::to_string(i), at, 1.5f, {0.5f, 0.5f, 0.5f}));
        }
        SceneObject* twin = Box("Twin", {0.2f, 3.4f, 0}, 2, {0.6f, 0.3f, 0.6f});
        SceneObject* lid = SceneObject::Create("Lid", twin->transform());
        lid->transform()->SetLocalPosition({0, 0.35f, 0});
        lid->AddComponent<BoxCollider>()->SetSize({0.4f, 0.3f, 0.4f});
        bodies.push_back(twin);
        for (SceneObject* b : bodies) b->AddComponent<ContactRecorder>();
        auto col = [](SceneObject* o) { return o->GetComponent<Collider>(); };
        Collider* lidCollider = lid->GetComponent<Collider>();

        Run run;
        auto sample = [&](int frames) {
            for (int f = 0; f < frames; ++f) {
                Frames(1);
                for (SceneObject* b : bodies) {
                    run.positions.push_back(b->transform()->position());
                    run.rotations.push_back(b->transform()->rotation());
                }
            }
        };
        sample(25);
        for (int k = 1; k < 6; ++k) Physics::IgnoreCollision(col(bodies[0]), col(bodies[static_cast<std::size_t>(k)]));
        Physics::IgnoreCollision(col(bodies[4]), col(wall));
        Physics::IgnoreCollision(lidCollider, col(bodies[9]));
        sample(10);
        Physics::IgnoreCollision(col(bodies[7]), col(ground));
        Physics::IgnoreCollision(col(bodies[0]), col(bodies[2]), false);
        Physics::IgnoreCollision(col(bodies[4]), col(wall), false);
        bodies[10]->layer = 3;
        World().IgnoreLayerCollision(0, 3, true);
        sample(10);
        World().IgnoreLayerCollision(0, 3, false);
        col(bodies[11])->SetIsTrigger(true);
        Physics::IgnoreCollision(col(bodies[6]), col(bodies[8]));
        sample(15);
        for (SceneObject* b : bodies)
            for (const std::string& line : b->GetComponent<ContactRecorder>()->log) run.contacts.push_back(b->name + ">" + line);
        return run;
    }
};

// Refiltering in place gives every body the same float pose, every frame, as taking it out of
// the world and putting it back; the ignores take effect either way.
TEST_F(RefilterTests, InPlaceRefilterMovesEveryBodyExactlyAsRemovingAndAdding) {
    const Run slow = Simulate(false);
    const Run fast = Simulate(true);
    ASSERT_EQ(fast.positions.size(), slow.positions.size());
    for (std::size_t i = 0; i < slow.positions.size(); ++i) {
        ASSERT_EQ(fast.positions[i].x, slow.positions[i].x) << i;
        ASSERT_EQ(fast.positions[i].y, slow.positions[i].y) << i;
        ASSERT_EQ(fast.positions[i].z, slow.positions[i].z) << i;
        ASSERT_EQ(fast.rotations[i].w, slow.rotations[i].w) << i;
        ASSERT_EQ(fast.rotations[i].x, slow.rotations[i].x) << i;
        ASSERT_EQ(fast.rotations[i].y, slow.rotations[i].y) << i;
    }
    EXPECT_EQ(fast.contacts, slow.contacts);
    EXPECT_GT(slow.contacts.size(), 20u);
    // The body that stopped colliding with the ground has fallen through it.
    const std::size_t last = slow.positions.size() - 13;
    EXPECT_LT(slow.positions[last + 7].y, -1.f);
    EXPECT_GT(slow.positions[last + 5].y, 0.f);
}

} // namespace
