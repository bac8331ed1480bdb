// Skin points: the follow factor and its ratchet, node switches, interpolation weights, the base
// node, small cars, the solver gate, the registry and the tuning and reparenting helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "game/softbody/OrangeContainer.h"
#include "game/softbody/ReparentOrange.h"
#include "game/softbody/SpheresManager.h"
#include "game/softbody/TheSolver.h"
#include "game/softbody/UpdateNewSystem.h"
#include "packages/traffic/TrafficVehicle.h"
#include "ExpectNear.h"
#include "SkinRig.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Twenty nodes on a line along x, one metre apart, starting 0.5 from the origin.
std::vector<Vector3> Line(int n = 20) {
    std::vector<Vector3> out;
    for (int i = 0; i < n; ++i) out.push_back({0.5f + static_cast<float>(i), 0, 0});
    return out;
}
// The nearest marker by a plain loop over the markers' cached positions.
int PlainNearestMarker(const NewSystem& markers, const Vector3& at, float limit2) {
    float best = limit2;
    int found = -1;
    for (std::size_t i = 0; i < markers.yellowSpheres.size(); ++i) {
        const YellowSphere* y = markers.yellowSpheres[i].get();
        if (!y) continue;
        const float s = (at - y->localPosition).sqrMagnitude();
        if (best > s) {
            best = s;
            found = static_cast<int>(i);
        }
    }
    return found;
}
} // namespace

class SkinFollowing : public EngineFixture {};

TEST_F(SkinFollowing, CreationHidesTheMarkerAndRecordsThePlace) {
    SkinRig rig = MakeSkinRig(Line());
    OrangeSphere* s = rig.Point({0, 0.3f, 0});
    EXPECT_EQ(s->awakePos, Vector3(0, 0.3f, 0));
    EXPECT_FALSE(s->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_EQ(s->myTransform.get(), s->transform());
    s->transform()->SetLocalPosition({0, 0.5f, 0});
    s->InitMe();
    EXPECT_EQ(s->awakePos, Vector3(0, 0.5f, 0));
}

TEST_F(SkinFollowing, StartKeepsTheFifteenNearestAndTheBaseNode) {
    SkinRig rig = MakeSkinRig(Line());
    OrangeSphere* s = rig.Point({0, 0, 0});
    Frames(1);
    ASSERT_EQ(s->yellowTargets.size(), 15u);
    EXPECT_EQ(s->yellowTargetsBuffer.size(), 20u);
    EXPECT_EQ(s->baseYellow.get(), &rig.N(0));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(s->yellowTargets[static_cast<std::size_t>(i)].myTransform.get(), &rig.N(i));
    EXPECT_EQ(s->yellowTargets[3].awakePos, rig.N(3).localPosition());
}

TEST_F(SkinFollowing, StartSortsTheCandidatesNearestFirstAndTiesInNodeOrder) {
    // Thirty nodes at three distances (each sign of the axes), so most distances tie.
    std::vector<Vector3> at;
    for (int i = 0; i < 30; ++i) {
        const float r = static_cast<float>(1 + (i * 7) % 3);
        const int axis = i % 3;
        Vector3 p(0, 0, 0);
        p[axis] = i % 2 == 0 ? r : -r;
        at.push_back(p);
    }
    SkinRig rig = MakeSkinRig(at);
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    Frames(1);
    std::vector<int> expected(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) expected[i] = static_cast<int>(i);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return at[static_cast<std::size_t>(a)].sqrMagnitude() < at[static_cast<std::size_t>(b)].sqrMagnitude(); });
    ASSERT_EQ(s->yellowTargetsBuffer.size(), at.size());
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(s->yellowTargetsBuffer[i].myTransform.get(), &rig.N(expected[i])) << "place " << i;
}

TEST_F(SkinFollowing, FollowFactorFallsWithDistanceAndNeverDecreases) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(s->beamCoeff, 0.75f);

    // 0.5 away: three quarters of the node's motion.
    rig.N(0).SetLocalPosition({0.5f, 0.1f, 0});
    Frames(1);
    ExpectNear(s->transform()->localPosition(), {0, 0.075f, 0});
    EXPECT_FLOAT_EQ(s->beamCoeff, 0.75f);

    // Within 0.2: 90 % from then on.
    rig.N(0).SetLocalPosition({0.2f, 0.075f, 0});
    Frames(1);
    EXPECT_NEAR(s->beamCoeff, 0.9f, 1e-3f);
    const Vector3 before = s->transform()->localPosition();
    rig.N(0).SetLocalPosition(rig.N(0).localPosition() + Vector3(1.5f, 0, 0));  // far away again
    Frames(1);
    EXPECT_NEAR(s->beamCoeff, 0.9f, 1e-3f);
    EXPECT_NEAR(s->transform()->localPosition().x - before.x, 0.9f * 1.5f, 2e-3f);
}

TEST_F(SkinFollowing, APointTwoOrMoreFromItsNodeStaysPut) {
    SkinRig rig = MakeSkinRig({{2.5f, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0});
    Frames(1);
    rig.N(0).SetLocalPosition({2.5f, 0.4f, 0});
    Frames(2);
    EXPECT_EQ(s->beamCoeff, 0);
    EXPECT_EQ(s->transform()->localPosition(), Vector3::zero());
}

TEST_F(SkinFollowing, NoJumpWhenTheNearestNodeChanges) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}, {-1.5f, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0});
    Frames(1);
    ASSERT_EQ(s->nearestYellow.get(), &rig.N(0));
    // The far node comes close: its whole approach is not counted, only its motion afterwards.
    rig.N(1).SetLocalPosition({-0.3f, 0, 0});
    Frames(1);
    ASSERT_EQ(s->nearestYellow.get(), &rig.N(1));
    ExpectNear(s->transform()->localPosition(), Vector3::zero());
    rig.N(1).SetLocalPosition({-0.3f, 0.1f, 0});
    Frames(1);
    ExpectNear(s->transform()->localPosition(), {0, 0.1f * s->beamCoeff, 0});
    EXPECT_GT(s->beamCoeff, 0.8f);
}

TEST_F(SkinFollowing, WithoutTurnBackAPointFollowsOnlyWhenCloserThanEver) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0});
    s->isTurnBackAvailable = false;
    Frames(1);
    rig.N(0).SetLocalPosition({0.8f, 0, 0});  // away: no new closest distance
    Frames(1);
    ExpectNear(s->transform()->localPosition(), Vector3::zero());
    rig.N(0).SetLocalPosition({0.4f, 0, 0});  // closer than ever: follows this step's motion
    Frames(1);
    ExpectNear(s->transform()->localPosition(), {-0.4f * 0.8f, 0, 0}, 2e-3f);
}

TEST_F(SkinFollowing, InterpolationWeightsAndTheBaseNode) {
    // Three nodes about equally near: the base node's normalised weight is about a third.
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}, {0, 0.55f, 0}, {0, 0, 0.6f}, {3, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    Frames(1);
    ASSERT_EQ(s->baseYellow.get(), &rig.N(0));
    ASSERT_EQ(s->yellowTargets[0].myTransform.get(), &rig.N(0));
    EXPECT_FLOAT_EQ(s->yellowTargets[0].weight, 0.95f);
    EXPECT_FLOAT_EQ(s->yellowTargets[1].weight, 0.2f);
    EXPECT_FLOAT_EQ(s->yellowTargets[2].weight, 0.05f);
    EXPECT_FLOAT_EQ(s->yellowTargets[0].beamCoeff, 0.95f);

    // A uniform push U of the three: the point heads for awakePos + 1.2 U, by dt × 10 per frame.
    const Vector3 u(0, 0, -0.1f);
    for (int i = 0; i < 3; ++i) rig.N(i).SetLocalPosition(rig.N(i).localPosition() + u);
    Frames(1);
    ExpectNear(s->transform()->localPosition(), u * 1.2f * 0.2f);
    Frames(1);
    ExpectNear(s->transform()->localPosition(), u * 1.2f * (0.2f + 0.8f * 0.2f));
}

TEST_F(SkinFollowing, BaseNodeSecondTakesTheBigWeightInPlace) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}, {0, 0.55f, 0}, {0, 0, 0.6f}});
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    Frames(1);
    rig.N(1).SetLocalPosition({0, 0.45f, 0});  // the base node is now second
    Frames(1);
    ASSERT_EQ(s->yellowTargets[1].myTransform.get(), &rig.N(0));
    EXPECT_FLOAT_EQ(s->yellowTargets[0].weight, 0.2f);
    EXPECT_FLOAT_EQ(s->yellowTargets[1].weight, 0.95f);
    EXPECT_FLOAT_EQ(s->yellowTargets[2].weight, 0.05f);
}

TEST_F(SkinFollowing, ABaseNodeOutsideTheCandidatesJoinsWithItsOwnRestPlace) {
    // The locked node is the farthest of twenty: not among the fifteen candidates.
    SkinRig rig = MakeSkinRig(Line());
    rig.frame->AddComponent<traffic::TrafficVehicle>();
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    s->vehicleComponent = rig.frame->GetComponent<traffic::TrafficVehicle>();
    Frames(1);
    s->lockedYellow = &rig.N(19);
    s->FindNearestYellow();
    ASSERT_EQ(s->baseYellow.get(), &rig.N(19));
    Frames(3);
    // Nothing moved, so neither does the point; the traffic car is still there.
    ExpectNear(s->transform()->localPosition(), Vector3::zero());
    EXPECT_TRUE(rig.frame->activeSelf());
    EXPECT_EQ(s->yellowTargets.size(), 15u);
    EXPECT_EQ(s->yellowTargets[0].myTransform.get(), &rig.N(19));
    EXPECT_EQ(s->yellowTargets[0].awakePos, Vector3(19.5f, 0, 0));

    // The base node's own push carries the point.
    rig.N(19).SetLocalPosition({19.5f, 0.2f, 0});
    Frames(60);
    ExpectNear(s->transform()->localPosition(), {0, 0.2f * 0.95f, 0}, 1e-3f);
}

TEST_F(SkinFollowing, ABaseNodeSortedLastLeavesATrafficCarRunning) {
    // Fifteen nodes: the base node drifts to the end of the candidate list.
    SkinRig rig = MakeSkinRig(Line(15));
    rig.frame->AddComponent<traffic::TrafficVehicle>();
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    s->vehicleComponent = rig.frame->GetComponent<traffic::TrafficVehicle>();
    Frames(1);
    rig.N(0).SetLocalPosition({30, 0, 0});
    Frames(1);
    EXPECT_TRUE(rig.frame->activeSelf());
    EXPECT_EQ(s->yellowTargets[0].myTransform.get(), &rig.N(0));
    EXPECT_EQ(s->yellowTargets[0].awakePos, Vector3(0.5f, 0, 0));
}

TEST_F(SkinFollowing, ACarWithFewNodesKeepsThemAll) {
    SkinRig rig = MakeSkinRig(Line(4));
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    Frames(1);
    EXPECT_EQ(s->yellowTargets.size(), 4u);
    for (int i = 0; i < 3; ++i) rig.N(i).SetLocalPosition(rig.N(i).localPosition() + Vector3(0, 0.1f, 0));
    Frames(80);
    ExpectNear(s->transform()->localPosition(), {0, 0.12f, 0}, 1e-3f);
}

TEST_F(SkinFollowing, MissingNodesAreReported) {
    LogCapture log;
    SkinRig none = MakeSkinRig({});
    none.Point({0, 0, 0});
    Frames(1);
    EXPECT_TRUE(log.Contains("WTF with yellosSpheres", LogLevel::Error));

    SkinRig two = MakeSkinRig({{0.5f, 0, 0}, {1, 0, 0}}, {10, 0, 0});
    OrangeSphere* s = two.Point({0, 0, 0}, false);
    const Vector3 at = s->transform()->localPosition();
    Frames(1);
    EXPECT_TRUE(log.Contains("WTF NO YELLOWS", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("WTF NO YELLOWS 2", LogLevel::Warning));
    EXPECT_EQ(s->transform()->localPosition(), at);
}

TEST_F(SkinFollowing, WorksOnlyWhileTheSolverRunsUnlessAlwaysOn) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}});
    auto* solver = rig.frame->AddComponent<TheSolver>();
    OrangeSphere* s = rig.Point({0, 0, 0});
    s->theSolver = solver;
    Frames(1);
    rig.N(0).SetLocalPosition({0.5f, 0.2f, 0});
    Frames(2);
    EXPECT_EQ(s->transform()->localPosition(), Vector3::zero());
    s->alwaysOn = true;
    Frames(1);
    const float factor = 1 - std::sqrt(0.5f * 0.5f + 0.2f * 0.2f) / 2;  // measured from the point at rest
    ExpectNear(s->transform()->localPosition(), {0, 0.2f * factor, 0});

    // A traffic car far from the player: nothing, always-on or not.
    auto* traffic = rig.frame->AddComponent<traffic::TrafficVehicle>();
    traffic->isPlayerFar = true;
    s->vehicleComponent = traffic;
    const Vector3 held = s->transform()->localPosition();
    rig.N(0).SetLocalPosition({0.5f, 0.4f, 0});
    Frames(2);
    EXPECT_EQ(s->transform()->localPosition(), held);
}

TEST_F(SkinFollowing, RigidAttachmentFollowsOneNodeOneToOne) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}, {1.2f, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0}, false);
    Frames(1);
    s->SetAllYellows(&rig.N(1));
    EXPECT_TRUE(s->isSingle);
    EXPECT_TRUE(s->strongBeam);
    EXPECT_EQ(s->nearestYellowAmountToInterpolate, 1);
    EXPECT_EQ(s->big, 1);
    s->lockedYellow = &rig.N(1);
    s->FindNearestYellow();
    rig.N(1).SetLocalPosition({1.2f, 0.3f, -0.2f});
    Frames(1);
    ExpectNear(s->transform()->localPosition(), {0, 0.3f, -0.2f});
}

TEST_F(SkinFollowing, RegistryTimerCountsDownAndHoldsWhileEditing) {
    SceneObject* o = SceneObject::Create("Skin");
    auto* registry = o->AddComponent<OrangeContainer>();
    EXPECT_EQ(registry->activeTimer, 0);
    registry->WakeMeUp();
    Frames(10);
    EXPECT_NEAR(registry->activeTimer, 0.8f, 1e-4f);
    auto* editing = SceneObject::Create("Editing")->AddComponent<SpheresManager>();
    editing->isOn = true;
    Frames(10);
    EXPECT_EQ(registry->activeTimer, 1);
    registry->ResetTimer();
    EXPECT_EQ(registry->activeTimer, 0);
}

TEST_F(SkinFollowing, TuningCopiesTheModeIntoItsPointsEveryFrame) {
    SkinRig rig = MakeSkinRig({{0.5f, 0, 0}});
    OrangeSphere* s = rig.Point({0, 0, 0});
    auto* tuning = rig.frame->AddComponent<UpdateNewSystem>();
    ASSERT_EQ(tuning->orangeSpheres.size(), 1u);
    tuning->isSingle = false;
    tuning->maxDistance = 4;
    tuning->nearestYellowAmountToInterpolate = 1;
    Frames(1);
    EXPECT_FALSE(s->isSingle);
    EXPECT_EQ(s->maxDistance, 4);
    EXPECT_EQ(s->nearestYellowAmountToInterpolate, 1);
}

TEST_F(SkinFollowing, ReparentKeepsTheWorldPlacement) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
    SceneObject* o = SceneObject::Create("Point");
    o->transform()->SetPosition({4, 0, 0});
    o->AddComponent<ReparentOrange>();
    EXPECT_EQ(o->transform()->parent(), nullptr);  // nothing to move under

    SceneObject* p = SceneObject::Create("Point2");
    p->SetActive(false);
    p->transform()->SetPosition({4, 0, 0});
    p->AddComponent<ReparentOrange>()->newParent = parent->transform();
    p->SetActive(true);
    EXPECT_EQ(p->transform()->parent(), parent->transform());
    ExpectNear(p->transform()->position(), {4, 0, 0});
}

TEST_F(SkinFollowing, TheNearestMarkerIsThePlainLoopsAnswerWithTiesGapsAndFarNodes) {
    // Seven nodes (a group of four and a partial one), two at the same distance in different
    // groups, a removed one, one moved after the first search and one beyond the limit.
    SkinRig rig = MakeSkinRig({{5, 0, 0}, {3, 0, 0}, {0, 4, 0}, {9, 9, 9}, {0, -3, 0}, {0, 0, 3}, {200, 0, 0}});
    auto plain = [&](const Vector3& at, float limit2) { return PlainNearestMarker(*rig.markers, at, limit2); };
    struct Case {
        Vector3 at;
        float limit2;
    };
    const Case cases[] = {{{0, 0, 0}, 10000}, {{0.1f, 0, 0}, 10000}, {{0, 0, 0}, 9}, {{0, 0, 0}, 8.99f},
                          {{190, 0, 0}, 10000}, {{190, 0, 0}, 50}, {{9, 9, 8}, 10000}};
    auto check = [&](const char* stage) {
        for (const Case& c : cases)
            EXPECT_EQ(rig.markers->NearestMarker(c.at, c.limit2), plain(c.at, c.limit2)) << stage << " at " << c.at;
    };
    check("as made");
    EXPECT_EQ(rig.markers->NearestMarker({0, 0, 0}, 10000), 1);  // 3 m: the first of three at that distance
    rig.N(1).SetLocalPosition({0, 0, 2});
    Frames(1);  // the markers refresh their positions
    check("moved");
    EXPECT_EQ(rig.markers->NearestMarker({0, 0, 0}, 10000), 1);
    SceneObject::Destroy(rig.N(1).gameObject());
    Frames(1);
    check("one gone");
    EXPECT_EQ(rig.markers->NearestMarker({0, 0, 0}, 10000), 4);
}

TEST_F(SkinFollowing, ARememberedSearchSeesANodeThatComesBackFromNaNBesideThePoint) {
    // Two groups of four: the first holds the winner, the second only far nodes and one at NaN,
    // which then lands next to the point. Its move is unbounded, so its group must be scanned.
    const float far = 30;
    SkinRig rig = MakeSkinRig({{1, 0, 0}, {20, 0, 0}, {20, 1, 0}, {20, 2, 0}, {NAN, 0, 0}, {far, 0, 0}, {far, 1, 0}, {far, 2, 0}});
    NewSystem::SearchMemo memo;
    EXPECT_EQ(rig.markers->NearestMarker({0, 0, 0}, 10000, &memo), 0);
    rig.N(4).SetLocalPosition({0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(rig.markers->NearestMarker({0, 0, 0}, 10000, &memo), 4);
    EXPECT_EQ(PlainNearestMarker(*rig.markers, {0, 0, 0}, 10000), 4);
}

TEST_F(SkinFollowing, ARememberedSearchAnswersAsThePlainLoopWhileNodesAndThePointMove) {
    // Nine nodes on a half-metre grid (exact ties at grid points). Each round moves the point,
    // the nodes or both, by small steps (the memo's answer) or a jump (a new scan); one node goes
    // and one comes back in between.
    std::vector<Vector3> grid;
    for (int i = 0; i < 9; ++i) grid.push_back({0.5f * static_cast<float>(i % 3), 0.5f * static_cast<float>(i / 3), 0});
    SkinRig rig = MakeSkinRig(grid);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(-0.01f, 0.01f);
    std::uniform_int_distribution<int> pick(0, 8);
    NewSystem::SearchMemo memo;
    Vector3 at{0.2f, 0.3f, 0.1f};
    std::vector<Transform*> live = rig.nodes;
    for (int round = 0; round < 600; ++round) {
        const int phase = round / 100;  // 0: point only, 1: nodes only, 2+: both
        if (phase != 1) at += Vector3(step(random), step(random), step(random));
        if (phase >= 1)
            for (Transform* n : live) n->SetLocalPosition(n->localPosition() + Vector3(step(random), step(random), 0));
        if (round % 37 == 0)
            live[static_cast<std::size_t>(pick(random)) % live.size()]->SetLocalPosition(
                {0.25f * static_cast<float>(pick(random) % 5), 0.25f * static_cast<float>(pick(random) % 5), 0});
        if (round % 53 == 0) at = {0.5f * static_cast<float>(pick(random) % 3), 0.25f, 0};  // between two rows
        if (round == 250) {
            SceneObject::Destroy(live[4]->gameObject());
            live.erase(live.begin() + 4);
        }
        if (round == 400) {
            SceneObject* n = SceneObject::Create("Late", rig.frame->transform());
            n->transform()->SetLocalPosition({0.5f, 0.5f, 0});
            rig.markers->yellowSpheres.emplace_back(n->AddComponent<YellowSphere>());
            live.push_back(n->transform());
        }
        Frames(1);
        ASSERT_EQ(rig.markers->NearestMarker(at, 10000, &memo), PlainNearestMarker(*rig.markers, at, 10000))
            << "round " << round << " at " << at;
    }
}
