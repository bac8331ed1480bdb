// The beam solver: the bake, the yield / stretch / pass-through / axis rules with their numbers,
// and the solver clock (idle until hit, one second awake, always on while sphere editing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/SolverUpdater.h"
#include "game/softbody/SpheresManager.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"
#include "SoftbodyTestCar.h"

using namespace engine;

namespace {
constexpr float kEps = 1e-4f;
float Z(const TestCar& car, int i) { return car.T(i).localPosition().z; }
} // namespace

class Beams : public SoftbodyFixture {};

TEST_F(Beams, BakeMakesOneBeamPerEnabledLinkInHierarchyOrder) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1}, {1, 0}, {0, 2, false, true, false}});
    car.nodes[2]->connections.push_back({});  // a link without a neighbour
    car.nodes[2]->connections.back().isDisabled = false;
    car.nodes[1]->connections.push_back({});
    car.nodes[1]->connections.back().neighbour = car.nodes[2];
    car.nodes[1]->connections.back().isDisabled = true;
    LogCapture log;
    car.beams->ReadBeams();

    ASSERT_EQ(car.beams->nodes.size(), 3u);
    EXPECT_EQ(car.beams->nodes[1].node.get(), car.nodes[1]);
    // Authored on both ends: two beams; the disabled link and the one without a neighbour: none.
    ASSERT_EQ(car.beams->beams.size(), 3u);
    EXPECT_EQ(car.beams->beams[0].node1.get(), car.nodes[0]);
    EXPECT_EQ(car.beams->beams[0].node2.get(), car.nodes[1]);
    EXPECT_EQ(car.beams->beams[1].node1.get(), car.nodes[0]);
    EXPECT_TRUE(car.beams->beams[1].checkY);
    EXPECT_EQ(car.beams->beams[2].node1.get(), car.nodes[1]);
    EXPECT_EQ(car.beams->beams[2].node2tr.get(), car.T(0).gameObject()->transform());
    EXPECT_TRUE(log.Contains("has no neighbour", LogLevel::Warning));

    // A node switched off is left out of the bake.
    car.nodes[1]->gameObject()->SetActive(false);
    car.beams->ReadBeams();
    EXPECT_EQ(car.beams->nodes.size(), 2u);
}

TEST_F(Beams, CreationTakesRestLengthsSettingsAndAllPairs) {
    settings->pushCoeff = 0.55f;
    settings->minDist = 0.25f;
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 2}, {1, 0, 0}}, {{0, 1}});
    const BeamSolver::Connection& b = car.beams->beams[0];
    EXPECT_FLOAT_EQ(b.distance, 2);
    EXPECT_FLOAT_EQ(b.minDistance, 0.5f);
    EXPECT_FLOAT_EQ(b.coeff, 0.55f);
    EXPECT_EQ(b.initialVector, Vector3(0, 0, 2));
    const BeamSolver::Node& r = car.beams->nodes[1];
    ASSERT_EQ(r.neighbourNodes.size(), 2u);
    EXPECT_EQ(r.neighbourNodes[0].get(), car.nodes[0]);
    EXPECT_EQ(r.neighbourNodes[1].get(), car.nodes[2]);
    EXPECT_EQ(r.initialVectors[1], Vector3(1, 0, -2));
}

TEST_F(Beams, SqueezedBeamYieldsPushesApartAndReanchors) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {{0, 1, false, false, true}});
    BeamSolver::Connection& b = car.beams->beams[0];
    car.T(1).SetLocalPosition({0, 0, 0.55f});
    car.beams->SolveBeams(0.02f);
    EXPECT_NEAR(b.distance, 0.55f, kEps);
    EXPECT_NEAR(b.tmpDist, 0.55f, kEps);
    // Each end moves away from the other by 2 % of the present length at a 0.02 s step.
    EXPECT_NEAR(Z(car, 0), -0.011f, kEps);
    EXPECT_NEAR(Z(car, 1), 0.561f, kEps);
    EXPECT_NEAR(car.J(1).connectedAnchor.z, 0.561f, kEps);
    EXPECT_NEAR(car.J(0).connectedAnchor.z, -0.011f, kEps);

    // Next step the ratio is about 1.04: neither rule fires.
    car.beams->SolveBeams(0.02f);
    EXPECT_NEAR(b.tmpDist / b.distance, 1.04f, 0.001f);
    EXPECT_NEAR(Z(car, 1), 0.561f, kEps);
    EXPECT_NEAR(b.distance, 0.55f, kEps);
}

TEST_F(Beams, BeamBelowItsFloorKeepsItsLengthAndIsPushedEveryStep) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
    BeamSolver::Connection& b = car.beams->beams[0];
    car.T(1).SetLocalPosition({0, 0, 0.25f});
    car.beams->SolveBeams(0.02f);
    EXPECT_FLOAT_EQ(b.distance, 1);
    EXPECT_NEAR(Z(car, 1) - Z(car, 0), 0.25f * 1.04f, kEps);
    car.beams->SolveBeams(0.02f);
    EXPECT_NEAR(Z(car, 1) - Z(car, 0), 0.25f * 1.04f * 1.04f, kEps);
    EXPECT_FLOAT_EQ(b.distance, 1);
}

TEST_F(Beams, StretchedBeamIsPulledTogetherAndNeverGrows) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
    BeamSolver::Connection& b = car.beams->beams[0];
    car.T(1).SetLocalPosition({0, 0, 1.2f});
    car.beams->SolveBeams(0.02f);
    EXPECT_FLOAT_EQ(b.distance, 1);
    EXPECT_NEAR(Z(car, 1), 1.2f - 0.024f, kEps);
    EXPECT_NEAR(Z(car, 0), 0.024f, kEps);
    EXPECT_NEAR(car.J(1).connectedAnchor.z, 1.1f, kEps) << "re-anchored, held 0.1 outside its undamaged place";

    // Just inside 1.1: nothing happens.
    car.T(0).SetLocalPosition({0, 0, 0});
    car.T(1).SetLocalPosition({0, 0, 1.09f});
    car.beams->SolveBeams(0.02f);
    EXPECT_FLOAT_EQ(Z(car, 1), 1.09f);
}

TEST_F(Beams, SwappedEndsAreBroughtBackAlongTheCheckedAxisOnly) {
    // checkY beam: its lower end rises above its upper end while the length stays near its rest.
    TestCar car = MakeTestCar({{0, 0, 0}, {1, 0.2f, 0}, {0, 0, 3}, {1, 0.2f, 3}},
                              {{0, 1, false, true, false}, {2, 3, true, false, true}});
    car.T(0).SetLocalPosition({0, 0.3f, 0.05f});
    car.T(2).SetLocalPosition({0, 0.3f, 3.05f});  // the same swap on a beam that checks x and z only
    car.beams->SolveBeams(0.02f);
    EXPECT_NEAR(car.T(0).localPosition().y, 0.3f + (0 - 0.3f) * 0.02f, kEps);
    EXPECT_FLOAT_EQ(car.T(0).localPosition().x, 0);
    EXPECT_FLOAT_EQ(car.T(0).localPosition().z, 0.05f);
    EXPECT_FLOAT_EQ(car.T(1).localPosition().y, 0.2f);
    // Re-anchored, and held by the box: at most 0.2 above the undamaged anchor for a node at y 0.
    EXPECT_NEAR(car.J(0).connectedAnchor.y, -0.36f + 0.2f, kEps);
    EXPECT_FLOAT_EQ(car.T(2).localPosition().y, 0.3f);
}

TEST_F(Beams, NodeThatPassedThroughANeighbourGoesBackFromItsCachedPlace) {
    // No beams: only the all-pairs check acts. Kinematic bodies keep what the solver writes.
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {}, {.kinematicNodes = true});
    car.rb->SetIsKinematic(true);
    Frames(1);
    car.T(1).SetLocalPosition({0, 0, -0.5f});
    car.solver->WakeMeUp();
    Frames(1);  // caches first, then the solver
    // Both records see the crossing; node 1 is placed at the same point both times.
    EXPECT_NEAR(Z(car, 1), -0.5f + 1.5f * 0.02f, kEps);
    EXPECT_NEAR(Z(car, 0), 0, kEps);
    // Re-anchored where it ended up, inside its box (1 - 0.1 - 0.5 at the lowest).
    EXPECT_NEAR(car.J(1).connectedAnchor.z, 0.4f, kEps);
}

TEST_F(Beams, ANodeThatPassedSeveralNeighboursGoesBackAndTheOthersStay) {
    // Twelve nodes a metre apart; node 9 is pushed back past nodes 5 to 8.
    std::vector<Vector3> line;
    for (int i = 0; i < 12; ++i) line.push_back({0, 0, static_cast<float>(i)});
    TestCar car = MakeTestCar(line, {}, {.kinematicNodes = true});
    car.rb->SetIsKinematic(true);
    Frames(1);
    car.T(9).SetLocalPosition({0, 0, 4.5f});
    car.solver->WakeMeUp();
    Frames(1);
    EXPECT_NEAR(Z(car, 9), 4.5f + 4.5f * 0.02f, kEps);
    for (int i = 0; i < 12; ++i) {
        if (i == 9) continue;
        EXPECT_NEAR(Z(car, i), static_cast<float>(i), kEps) << "node " << i;
    }
}

TEST_F(Beams, ManyCrossingsInOneStepLandAsWhenEachPairIsTestedFromBothSides) {
    // Two like cars, nodes shuffled the same way each step. The second's pairs are tested from
    // both of their sides, because one initial vector is an ulp off its mirror's; every node
    // must land at the same bits in both.
    std::vector<Vector3> grid;
    for (int i = 0; i < 18; ++i)
        grid.push_back({0.5f * static_cast<float>(i % 3), 0.5f * static_cast<float>((i / 3) % 3), 0.5f * static_cast<float>(i / 9)});
    TestCar a = MakeTestCar(grid, {}, {.kinematicNodes = true});
    TestCar b = MakeTestCar(grid, {}, {.at = {50, 0, 0}, .kinematicNodes = true});
    for (TestCar* car : {&a, &b}) car->rb->SetIsKinematic(true);
    Vector3& nudged = b.beams->nodes[0].initialVectors.back();
    nudged.x = std::nextafter(nudged.x, 1e9f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    std::uniform_int_distribution<std::size_t> pick(0, grid.size() - 1);
    std::vector<std::size_t> order(grid.size());
    std::vector<Vector3> placed(grid.size());
    int moved = 0;
    Frames(1);
    for (int round = 0; round < 20; ++round) {
        // Two pairs of nodes swap places; the rest only shake a little and cross nothing.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        for (int swap = 0; swap < 2; ++swap) std::swap(order[pick(random)], order[pick(random)]);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Vector3 p = grid[order[i]] + Vector3(jitter(random), jitter(random), jitter(random));
            a.T(static_cast<int>(i)).SetLocalPosition(p);
            b.T(static_cast<int>(i)).SetLocalPosition(p);
            placed[i] = p;
        }
        a.solver->WakeMeUp();
        b.solver->WakeMeUp();
        Frames(1);
        for (int i = 0; i < static_cast<int>(grid.size()); ++i) {
            ASSERT_EQ(a.T(i).localPosition(), b.T(i).localPosition()) << "round " << round << " node " << i;
            ASSERT_EQ(a.J(i).connectedAnchor, b.J(i).connectedAnchor) << "round " << round << " node " << i;
            if (a.T(i).localPosition() != placed[static_cast<std::size_t>(i)]) ++moved;
        }
    }
    EXPECT_GT(moved, 20) << "the swaps must cross nodes";
    EXPECT_LT(moved, 200) << "most nodes must cross nothing";
}

TEST_F(Beams, APassThroughAfterANodeIsGoneStillActsOnTheNodesLeft) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {}, {.kinematicNodes = true});
    car.rb->SetIsKinematic(true);
    Frames(1);
    car.solver->WakeMeUp();
    Frames(1);  // a step with all three nodes: nothing crossed
    car.solver->ResetTimer();
    // The last node's cached place crosses both others, then the node goes: never read again.
    car.T(2).SetLocalPosition({0, 0, -1});
    Frames(1);
    SceneObject::Destroy(car.T(2).gameObject());
    Frames(1);
    car.T(1).SetLocalPosition({0, 0, -0.5f});
    car.solver->WakeMeUp();
    Frames(1);
    EXPECT_NEAR(Z(car, 1), -0.5f + 1.5f * 0.02f, kEps);
    EXPECT_NEAR(Z(car, 0), 0, kEps);
}

TEST_F(Beams, SolverIdlesUntilWokenRunsOneSecondAndSkipsFarTraffic) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
    EXPECT_FLOAT_EQ(car.solver->activeTimer, 0.5f);
    Frames(100);
    EXPECT_EQ(car.solver->stepsSolved(), 0) << "a car never hit does no solver work";
    EXPECT_FALSE(car.solver->IsWaked());

    car.solver->WakeMeUp();
    Frames(100);
    EXPECT_GE(car.solver->stepsSolved(), 50);
    EXPECT_LE(car.solver->stepsSolved(), 51);
    EXPECT_FALSE(car.solver->IsWaked());

    // A traffic car far from the player counts down without solving.
    auto* traffic = car.body->AddComponent<traffic::TrafficVehicle>();
    traffic->isPlayerFar = true;
    car.solver->vehicleComponent = traffic;
    const auto before = car.solver->stepsSolved();
    car.solver->WakeMeUp();
    Frames(60);
    EXPECT_EQ(car.solver->stepsSolved(), before);
    EXPECT_LE(car.solver->activeTimer, 0);
}

TEST_F(Beams, SphereEditingKeepsEverySolverRunning) {
    auto* manager = SceneObject::Create("Spheres")->AddComponent<SpheresManager>();
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
    Frames(2);
    manager->isOn = true;
    Frames(200);
    EXPECT_EQ(car.solver->stepsSolved(), 200);
    manager->isOn = false;
    Frames(100);
    EXPECT_LE(car.solver->stepsSolved(), 251);
}

TEST_F(Beams, SolverUpdaterDrivesTheActiveCarsSolverEveryFrameToo) {
    TestCar car = MakeTestCar({{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
    auto* controller = car.body->AddComponent<vehicle::VehicleController>();
    vehicle::VehicleController::SetActive(controller);
    for (int i = 0; i < 2; ++i) SceneObject::Create("Skin", car.body->transform())->AddComponent<OrangeSphere>();
    Frames(1);
    LogCapture log;
    auto* updater = SceneObject::Create("Updater")->AddComponent<SolverUpdater>();
    EXPECT_EQ(updater->theSolver.get(), car.solver);
    EXPECT_EQ(updater->spheres.size(), 2u);
    EXPECT_TRUE(log.Contains("2 skin points"));

    // One physics step and one frame per 0.02 s: two solver steps, the second with the frame time.
    car.solver->WakeMeUp();
    Frames(10);
    EXPECT_EQ(car.solver->stepsSolved(), 20);
    EXPECT_NEAR(car.solver->activeTimer, 1 - 20 * 0.02f, 1e-4f);
}
