// FABRIK chains: reaching, stretching, bone lengths, snap-back, the pole, the root's frame.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "packages/ik/FabrikChain.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A straight chain of bones one metre apart going up from `base`, under a root object.
struct Arm {
    SceneObject* root = nullptr;
    std::vector<Transform*> bones;  // top first
    ik::FabrikChain* chain = nullptr;
    Transform* target = nullptr;
};

// Builds bones + 1 objects in one line of parents, so MakeArm(3, 2) gives joints at heights 0, 1
// and 2 over the base. The chain sits on the last bone and counts chainLength segments upward from
// there, which is why a test can ask for fewer or more segments than there are bones.
Arm MakeArm(int bones, int chainLength, const Vector3& base = Vector3::zero()) {
    Arm a;
    a.root = SceneObject::Create("Root");
    a.root->transform()->SetPosition(base);
    Transform* parent = a.root->transform();
    for (int i = 0; i < bones; ++i) {
        SceneObject* b = SceneObject::Create("Bone" + std::to_string(i), parent);
        // The first bone sits on the root itself, so the root adds no length; bone i then stands i
        // metres above the base.
        b->transform()->SetLocalPosition(i == 0 ? Vector3::zero() : Vector3::up());
        a.bones.push_back(b->transform());
        parent = b->transform();
    }
    a.target = SceneObject::Create("Target")->transform();
    a.chain = a.bones.back()->gameObject()->AddComponent<ik::FabrikChain>();
    a.chain->chainLength = chainLength;
    a.chain->target = a.target;
    // Init comes after chainLength is set, and is called by hand so that tests can solve at once
    // without running a frame.
    a.chain->Init();
    return a;
}

// Starts at 1 because a length needs a pair of neighbours. Solving may turn bones but not pull
// them apart, and this catches a joint that was moved without its neighbour.
void ExpectLengthsKept(const Arm& a, float length = 1) {
    for (std::size_t i = 1; i < a.bones.size(); ++i)
        EXPECT_NEAR(Vector3::Distance(a.bones[i - 1]->position(), a.bones[i]->position()), length, 1e-3f) << "bone " << i;
}

} // namespace

class FabrikChainTest : public EngineFixture {};

TEST_F(FabrikChainTest, ReachesATargetInRangeAndKeepsBoneLengths) {
    Arm a = MakeArm(3, 2);
    ASSERT_TRUE(a.chain->initialized());
    // Three joints make two segments, 1 + 1 = 2; the end bone adds no length of its own.
    EXPECT_FLOAT_EQ(a.chain->completeLength(), 2);
    // The target is about 1.41 m from the top joint, less than the reach of 2, so the chain has to
    // bend to end there.
    a.target->SetPosition({1, 1, 0});
    a.chain->Solve();
    EXPECT_LT(Vector3::Distance(a.bones[2]->position(), {1, 1, 0}), 2e-3f);
    EXPECT_EQ(a.bones[0]->position(), Vector3::zero());  // the top stays
    ExpectLengthsKept(a);
}

TEST_F(FabrikChainTest, StretchesStraightTowardATargetOutOfReach) {
    Arm a = MakeArm(3, 2);
    // At 10 m the target is far beyond the reach of 2, so the joints must lie on the line to it,
    // at 1 m and 2 m from the top.
    a.target->SetPosition({10, 0, 0});
    a.chain->Solve();
    EXPECT_LT(Vector3::Distance(a.bones[1]->position(), {1, 0, 0}), 1e-4f);
    EXPECT_LT(Vector3::Distance(a.bones[2]->position(), {2, 0, 0}), 1e-4f);
    // The bones turn to point along the chain: the top bone's up (its authored direction) is +x.
    EXPECT_LT(Vector3::Distance(a.bones[0]->up(), Vector3::right()), 1e-4f);
}

TEST_F(FabrikChainTest, ChainLengthLimitsTheBonesThatMove) {
    // The joints stand at heights 0 to 3, and one segment means only the piece from bone 2 to bone
    // 3 may turn.
    Arm a = MakeArm(4, 1);
    // Seen from bone 2 at height 2 the target is (0, 0.5, 0.5), about 0.71 m away. A single
    // segment of 1 m cannot bend to shorten itself, so its end passes the target along that
    // direction, to (0, 2.707, 0.707).
    a.target->SetPosition({0, 2.5f, 0.5f});
    a.chain->Solve();
    EXPECT_EQ(a.chain->bones().size(), 2u);
    EXPECT_EQ(a.bones[1]->position(), Vector3(0, 1, 0));  // above the chain: untouched
    EXPECT_LT(Vector3::Distance(a.bones[3]->position(), {0, 2 + 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f)}), 1e-3f);
}

TEST_F(FabrikChainTest, TooFewBonesAboveIsLoggedAndDoesNothing) {
    // The capture has to exist before MakeArm, because the error is logged by the Init call inside
    // it.
    LogCapture log;
    Arm a = MakeArm(2, 3);  // two bones and the root above the end: one short
    EXPECT_FALSE(a.chain->initialized());
    EXPECT_TRUE(log.Contains("bones above the end bone", LogLevel::Error));
    a.target->SetPosition({5, 0, 0});
    a.chain->Solve();
    EXPECT_EQ(a.bones[1]->position(), Vector3(0, 1, 0));
}

TEST_F(FabrikChainTest, NoTargetNoMove) {
    Arm a = MakeArm(3, 2);
    // Cleared after Init, so the chain is set up and the missing target alone has to stop the
    // solve.
    a.chain->target = nullptr;
    a.chain->Solve();
    EXPECT_EQ(a.bones[2]->position(), Vector3(0, 2, 0));
}

TEST_F(FabrikChainTest, SnapBackReturnsToTheSetUpPoseWhenTheTargetReturns) {
    Arm a = MakeArm(3, 2);
    // About 1.47 m from the top joint, so the first solve leaves the chain clearly bent before the
    // target goes back.
    a.target->SetPosition({1.2f, 0.8f, 0.3f});
    a.chain->Solve();
    a.target->SetPosition({0, 2, 0});
    a.chain->Solve();
    EXPECT_LT(Vector3::Distance(a.bones[1]->position(), {0, 1, 0}), 1e-3f);
    EXPECT_LT(Vector3::Distance(a.bones[2]->position(), {0, 2, 0}), 1e-3f);

    // Without snap-back the chain starts from its last pose: the same target leaves it bent.
    Arm b = MakeArm(3, 2, {5, 0, 0});
    // With no pull to the set-up pose the result depends on the previous solve, so the order of
    // the two solves below matters.
    b.chain->snapBackStrength = 0;
    b.target->SetPosition({6.2f, 0.8f, 0.3f});
    b.chain->Solve();
    // 1.9 m from the base leaves 0.1 m of slack, enough for the middle joint to stand about 0.31 m
    // off the line. At the full 2 m the chain would be straight whatever pose it started from.
    b.target->SetPosition({5, 1.9f, 0});
    b.chain->Solve();
    EXPECT_GT(Vector3::Distance(b.bones[1]->position(), {5, 1, 0}), 0.05f);
}

TEST_F(FabrikChainTest, PoleBendsTheMiddleJointTowardIt) {
    // Both sides are tried because a solver that ignored the pole could still bend the right way
    // for one of them.
    for (float side : {-1.0f, 1.0f}) {
        Arm a = MakeArm(3, 2);
        SceneObject* pole = SceneObject::Create("Pole");
        pole->transform()->SetPosition({0, 0.7f, 3 * side});
        a.chain->pole = pole->transform();
        a.target->SetPosition({0, 1.4f, 0});  // bent: the middle joint must leave the line
        a.chain->Solve();
        // Multiplying by side makes one check serve both directions. Two 1 m bones over 1.4 m put
        // the middle joint sqrt(1 - 0.49), about 0.71 m, off the line, so more than 0.5 means it
        // leans mostly toward the pole.
        EXPECT_GT(a.bones[1]->position().z * side, 0.5f) << "side " << side;
        EXPECT_LT(Vector3::Distance(a.bones[2]->position(), {0, 1.4f, 0}), 2e-3f);
        ExpectLengthsKept(a);
    }
}

TEST_F(FabrikChainTest, EndBoneTurnsWithTheTarget) {
    Arm a = MakeArm(3, 2);
    // The end bone is already here, so the solves have no distance to close and the check is about
    // turning alone.
    a.target->SetPosition({0, 2, 0});
    a.chain->Solve();  // the target's turn now is the reference
    a.target->SetRotation(Quaternion::Euler(0, 90, 0));
    a.chain->Solve();
    EXPECT_LT(Quaternion::Angle(a.bones[2]->rotation(), Quaternion::Euler(0, 90, 0)), 0.1f);
}

TEST_F(FabrikChainTest, PosesLiveInTheRootFrame) {
    // A turned, moved root: the same target relative to the root gives the same pose relative to it.
    Arm a = MakeArm(3, 2);
    a.target->SetPosition({1, 1, 0});
    a.chain->Solve();
    const Vector3 middle = a.bones[1]->position();

    Arm b = MakeArm(3, 2);
    b.root->transform()->SetPositionAndRotation({3, 0, 4}, Quaternion::Euler(0, 0, 30));
    // MakeArm ran Init while the root was still at the origin; it runs again so that the set-up is
    // taken with the root moved and turned.
    b.chain->Init();
    b.target->SetPosition(b.root->transform()->TransformPoint({1, 1, 0}));
    b.chain->Solve();
    // Taken back into the root's space, the middle joint can be compared with the first arm's,
    // whose root is at the origin and not turned, so its world and root positions agree.
    EXPECT_LT(Vector3::Distance(b.root->transform()->InverseTransformPoint(b.bones[1]->position()), middle), 1e-3f);
}

TEST_F(FabrikChainTest, SolvesEachFrameOnlyWhenAsked) {
    Arm a = MakeArm(3, 2);
    a.target->SetPosition({1, 1, 0});
    // A frame passes with the target in reach and no call to Solve; the end bone must still be at
    // its starting height of 2.
    Frames(1);
    EXPECT_EQ(a.bones[2]->position(), Vector3(0, 2, 0));
    a.chain->solveEveryFrame = true;
    Frames(1);
    EXPECT_LT(Vector3::Distance(a.bones[2]->position(), {1, 1, 0}), 2e-3f);
}

TEST_F(FabrikChainTest, AChainOfLengthZeroMovesTheEndBoneOntoItsTarget) {
    Arm a = MakeArm(2, 0);
    ASSERT_TRUE(a.chain->initialized());
    a.target->SetPosition({0, 1, 0});
    a.chain->Solve();  // the reference turn
    // This point is about 1.24 m from the parent bone, which stood 1 m away. With no segments
    // there is no length to keep, so the end bone simply takes the target's place and its turn
    // since the first solve.
    a.target->SetPositionAndRotation({0.3f, 1.2f, 0}, Quaternion::Euler(0, 30, 0));
    a.chain->Solve();
    EXPECT_LT(Vector3::Distance(a.bones[1]->position(), {0.3f, 1.2f, 0}), 1e-5f);
    EXPECT_LT(Quaternion::Angle(a.bones[1]->rotation(), Quaternion::Euler(0, 30, 0)), 0.1f);
    EXPECT_EQ(a.bones[0]->position(), Vector3::zero());
}
