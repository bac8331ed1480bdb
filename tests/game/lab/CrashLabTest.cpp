// The crash lab's shipped scenarios: a car at rest stays as it is, a wall hit crumples the front
// and not the rear, a slower hit dents much less, a symmetric head-on dents both cars alike, and
// the same scenario always gives the same report. Every catalogue car dents deeper the harder it
// hits a wall, survives a very fast hit in one piece, and the report tells the crash's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFile.h"
#include "game/lab/CarBuilder.h"
#include "game/lab/ScenarioRunner.h"
#include "game/softbody/PostProcessJpint.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

ScenarioRunner::Report RunShipped(const std::string& name) {
    ScenarioRunner::Scenario s;
    const std::string file = (Resources::ContentRoot() / "scenarios" / (name + ".json")).string();
    EXPECT_TRUE(ScenarioRunner::Load(file, s)) << file;
    ScenarioRunner::Report r;
    EXPECT_TRUE(ScenarioRunner::Run(s, r));
    return r;
}

const ScenarioRunner::CarReport& CarNamed(const ScenarioRunner::Report& r, const std::string& name) {
    for (const auto& c : r.cars)
        if (c.name == name) return c;
    ADD_FAILURE() << "no car " << name;
    return r.cars.front();
}

// Largest rest-position move among the nodes in front of / behind a plane across the car.
float MaxWhere(const ScenarioRunner::CarReport& c, bool front, float z) {
    float m = 0;
    for (const auto& n : c.nodeDamage)
        if (front ? n.initialPos.z > z : n.initialPos.z < z) m = std::max(m, n.displacement);
    return m;
}

// One catalogue car rolling into a concrete wall 1.5 m ahead of its nose.
ScenarioRunner::Scenario WallHit(const std::string& name, float speed) {
    CarSpec spec;
    EXPECT_TRUE(CarBuilder::Preset(name, spec)) << name;
    ScenarioRunner::Scenario s;
    s.name = name + " into a wall";
    s.duration = 2.0f;
    s.boxes.push_back({"ground", {0, -0.5f, 0}, {200, 1, 200}, {}});
    s.boxes.push_back({"wall", {0, 1.5f, spec.length / 2 + 2.0f}, {12, 3, 1}, {}});
    s.cars.push_back({"car", "CarTemplates/" + name, {0, spec.groundToOrigin + 0.01f, 0}, 0, {0, 0, speed},
                      nlohmann::json::array()});
    return s;
}

} // namespace

class CrashLab : public EngineFixture {
protected:
    // Runs a scenario in a fresh engine (the last run's objects gone).
    ScenarioRunner::Report RunFresh(const ScenarioRunner::Scenario& s) {
        engine.reset();
        engine = std::make_unique<Engine>();
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r)) << s.name;
        return r;
    }
};

TEST_F(CrashLab, CarAtRestStaysStill) {
    const auto r = RunShipped("rest");
    const auto& car = CarNamed(r, "parked");
    EXPECT_GE(car.nodes, 15);
    EXPECT_FLOAT_EQ(car.maxDisplacement, 0) << "rest positions drifted";
    EXPECT_EQ(car.beamsShrunk, 0);
    EXPECT_EQ(car.contactStarts, 0) << "nodes touched the ground";
    EXPECT_EQ(car.solverSteps, 0);
    EXPECT_LT(car.velocity.magnitude(), 0.01f) << "the car jitters";
    EXPECT_NEAR(car.position.x, 0, 0.005f);
    EXPECT_NEAR(car.position.z, 0, 0.005f);
}

TEST_F(CrashLab, WallHitAt15CrumplesTheFrontAndSparesTheRear) {
    const auto r = RunShipped("wall_15");
    const auto& car = CarNamed(r, "car");
    const float front = MaxWhere(car, true, 1.0f), rear = MaxWhere(car, false, 0.0f);
    EXPECT_GE(front, 0.25f) << "tens of centimetres at the front";
    EXPECT_LE(front, 1.0f);
    EXPECT_LT(rear, 0.01f) << "the rear stays as it was";
    EXPECT_GT(car.beamsShrunk, 0);
    EXPECT_GT(car.solverSteps, 0);
    EXPECT_GT(car.contactStarts, 0);
    EXPECT_LT(car.velocity.magnitude(), 1.0f) << "the wall stopped the car";
}

TEST_F(CrashLab, BumpAt5DentsMuchLessThanAt15) {
    const auto slow = CarNamed(RunShipped("wall_5"), "car");
    const auto fast = CarNamed(RunShipped("wall_15"), "car");
    EXPECT_LT(slow.meanDisplacement, 0.5f * fast.meanDisplacement);
    EXPECT_LT(slow.maxDisplacement, 0.6f * fast.maxDisplacement);
    EXPECT_LT(slow.beamsShrunk, fast.beamsShrunk);
    EXPECT_LT(MaxWhere(slow, false, 0.0f), 0.01f);
}

TEST_F(CrashLab, SymmetricHeadOnGivesMirrorImageDamage) {
    const auto r = RunShipped("head_on");
    const auto& a = CarNamed(r, "north");
    const auto& b = CarNamed(r, "south");
    EXPECT_GE(MaxWhere(a, true, 1.0f), 0.2f);
    EXPECT_NEAR(a.meanDisplacement, b.meanDisplacement, 0.15f * std::max(a.meanDisplacement, b.meanDisplacement));
    EXPECT_NEAR(a.maxDisplacement, b.maxDisplacement, 0.1f * std::max(a.maxDisplacement, b.maxDisplacement));
    // Row by row (the part of a node's name before "_"): each car's row is dented like the same
    // row of the other car, and each car's left side like its right. Node by node they differ
    // more: the front wheels ride on the dented nodes and push back through their tyres, the
    // parts torn off tumble between the cars, and the two cars' front nodes meet sphere on sphere
    // and slip aside one way or the other.
    struct Sums {
        std::map<std::string, float> rows;
        float left = 0, right = 0;
    };
    auto sums = [](const auto& car) {
        Sums s;
        for (const auto& n : car.nodeDamage) {
            s.rows[n.name.substr(0, n.name.find('_'))] += n.displacement;
            if (n.name.back() == 'L') s.left += n.displacement;
            if (n.name.back() == 'R') s.right += n.displacement;
        }
        return s;
    };
    const Sums sa = sums(a), sb = sums(b);
    ASSERT_EQ(a.nodeDamage.size(), b.nodeDamage.size());
    ASSERT_EQ(sa.rows.size(), sb.rows.size());
    for (const auto& [row, dent] : sa.rows)
        EXPECT_NEAR(dent, sb.rows.at(row), std::max(0.15f, 0.2f * std::max(dent, sb.rows.at(row)))) << row;
    for (const Sums* s : {&sa, &sb}) EXPECT_NEAR(s->left, s->right, 0.2f * std::max(s->left, s->right));
}

TEST_F(CrashLab, CarParkedBesideACrashIsUntouched) {
    const auto r = RunShipped("bystander");
    EXPECT_GE(CarNamed(r, "crasher").maxDisplacement, 0.25f);
    const auto& parked = CarNamed(r, "parked");
    EXPECT_FLOAT_EQ(parked.maxDisplacement, 0);
    EXPECT_EQ(parked.contactStarts, 0);
    EXPECT_EQ(parked.solverSteps, 0);
}

TEST_F(CrashLab, ACarHitWhileItSleepsParkedReportsAsIfItsPartsHadNeverRested) {
    ScenarioRunner::Scenario s;
    s.name = "hit_asleep";
    s.duration = 5;
    s.boxes.push_back({"ground", {0, -0.5f, 0}, {200, 1, 200}, {}});
    s.cars.push_back({"parked", "CarTemplates/Hatch", {0, 0.61f, 0}, 0, {}, nlohmann::json::array(), false});
    s.cars.push_back({"crasher", "CarTemplates/Hatch", {0.4f, 0.61f, -40}, 0, {0, 0, 11},
                      nlohmann::json::array({{{"t", 0}, {"throttle", 0.4}}}), false});
    auto parkedCar = [] {
        for (auto* c : SceneObject::FindObjectsOfType<vehicle::VehicleController>())
            if (c->gameObject()->name == "parked") return c;
        return static_cast<vehicle::VehicleController*>(nullptr);
    };
    // Before the hit the parked car sleeps with its parts at rest.
    ScenarioRunner::Scenario before = s;
    before.duration = 3.2f;
    ScenarioRunner::Report early;
    ASSERT_TRUE(ScenarioRunner::Run(before, early));
    ASSERT_NE(parkedCar(), nullptr);
    EXPECT_TRUE(parkedCar()->IsParkedAsleep());
    EXPECT_TRUE(parkedCar()->PartsPaused());

    auto run = [&](bool pause) {
        engine.reset();
        engine = std::make_unique<Engine>();
        vehicle::VehicleController::pauseRestingParts = pause;
        Random::InitState(7);  // sparks draw from the shared source
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r));
        vehicle::VehicleController::pauseRestingParts = true;
        nlohmann::json j = ScenarioRunner::ToJson(r);
        j.erase("wallSeconds");
        return std::make_pair(j, r);
    };
    const auto [rested, report] = run(true);
    EXPECT_FALSE(parkedCar()->IsParkedAsleep()) << "the hit woke it";
    EXPECT_GT(CarNamed(report, "parked").contactStarts, 0);
    EXPECT_GT(CarNamed(report, "parked").maxDisplacement, 0.01f) << "it was dented";
    EXPECT_EQ(rested, run(false).first);
}

TEST_F(CrashLab, SameScenarioSameReport) {
    nlohmann::json first = ScenarioRunner::ToJson(RunShipped("head_on"));
    engine.reset();
    engine = std::make_unique<Engine>();
    nlohmann::json second = ScenarioRunner::ToJson(RunShipped("head_on"));
    first.erase("wallSeconds");
    second.erase("wallSeconds");
    EXPECT_EQ(first, second);
}

TEST_F(CrashLab, SparksDoNotHangOnWhatRanBeforeInTheProcess) {
    // Sparks draw from the shared random source; a run must not depend on who drew from it last.
    ScenarioRunner::Scenario s;
    ASSERT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / "wall_scrape.json").string(), s));
    s.duration = 0.7f;  // while the scrape's sparks still fly
    auto run = [&] {
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r));
        nlohmann::json j = ScenarioRunner::ToJson(r);
        j.erase("wallSeconds");
        engine.reset();
        engine = std::make_unique<Engine>();
        return j;
    };
    const nlohmann::json first = run();
    for (int i = 0; i < 17; ++i) Random::value();
    const nlohmann::json second = run();
    EXPECT_GT(first["cars"][0]["effects"]["sparks"]["live"].get<int>(), 0);
    EXPECT_EQ(first, second);
}

TEST_F(CrashLab, ShippedCarTemplatesAreWhatTheBuilderMakes) {
    for (const std::string& name : CarBuilder::PresetNames()) {
        CarSpec spec;
        ASSERT_TRUE(CarBuilder::Preset(name, spec));
        std::ifstream in(Resources::ContentRoot() / "CarTemplates" / (name + ".json"));
        ASSERT_TRUE(in) << name;
        std::vector<std::shared_ptr<Mesh>> meshes;
        EXPECT_EQ(nlohmann::json::parse(in), CarBuilder::BuildJson(spec, &meshes))
            << name << ": run carbuilder to write the car templates again";
        EXPECT_GE(meshes.size(), 10u) << name << ": body panels and the wheel";
        for (const auto& mesh : meshes) {
            std::ifstream file(Resources::ContentRoot() / (mesh->path() + ".json"));
            ASSERT_TRUE(file) << mesh->path();
            EXPECT_EQ(nlohmann::json::parse(file), MeshFile::ToJson(*mesh))
                << mesh->path() << ": run carbuilder to write the car meshes again";
        }
    }
}

TEST_F(CrashLab, CruisingCarSeenEveryFrameCountsNoDamage) {
    // Frames at 60 Hz over 50 Hz physics: node and body are shown interpolated alike, so the
    // per-frame particle check sees no displacement at speed.
    ScenarioRunner::Scenario s;
    s.duration = 0.02f;
    s.boxes.push_back({"ground", {0, -0.5f, 0}, {400, 1, 400}, {}});
    s.cars.push_back({"cruiser", "CarTemplates/Hatch", {0, 0.61f, 0}, 0, {0, 0, 20}, nlohmann::json::array()});
    ScenarioRunner::Report r;
    ASSERT_TRUE(ScenarioRunner::Run(s, r));
    SceneObject* car = SceneObject::Find("cruiser");
    ASSERT_NE(car, nullptr);
    engine->RunFrames(90, 1.0 / 60.0);
    for (PostProcessJpint* n : car->GetComponentsInChildren<PostProcessJpint>()) {
        EXPECT_EQ(n->particlesSpawned, 0) << n->name();
        EXPECT_LT((n->transform()->localPosition() - n->InitialPos()).magnitude(), 0.05f) << n->name();
    }
    EXPECT_EQ(ScenarioRunner::Measure(*car).maxDisplacement, 0);
}

TEST_F(CrashLab, HarderWallHitsDentDeeper) {
    // From a parking bump to a front pushed back to the cabin: mean and largest dent grow with
    // every doubling of the speed, for every catalogue car.
    for (const std::string& name : CarBuilder::PresetNames()) {
        CarSpec spec;
        ASSERT_TRUE(CarBuilder::Preset(name, spec));
        float lastMean = 0, lastMax = 0;
        for (float speed : {5.0f, 10.0f, 20.0f, 40.0f}) {
            const auto r = RunFresh(WallHit(name, speed));
            ASSERT_EQ(r.cars.size(), 1u);
            const auto& c = r.cars[0];
            EXPECT_GT(c.meanDisplacement, lastMean * 1.05f) << name << " at " << speed << " m/s";
            EXPECT_GT(c.maxDisplacement, lastMax * 1.05f) << name << " at " << speed << " m/s";
            EXPECT_LT(MaxWhere(c, false, -spec.length / 6), 0.01f) << name << " at " << speed << " m/s: the rear third stays as it was";
            lastMean = c.meanDisplacement;
            lastMax = c.maxDisplacement;
        }
        EXPECT_LT(lastMax, 1.2f) << name << ": the cabin stops the crumple";
    }
}

TEST_F(CrashLab, WallHitAt60StaysInOnePiece) {
    const auto r = RunFresh(WallHit("Sedan", 60));
    const auto& c = r.cars.at(0);
    EXPECT_GT(c.maxDisplacement, 0.5f);
    EXPECT_LT(c.maxDisplacement, 1.2f);
    EXPECT_LT(c.velocity.magnitude(), 3.0f) << "bounced off the wall";
    EXPECT_LT(std::fabs(c.position.x), 0.5f);
    EXPECT_LT(std::fabs(c.position.y - 0.6f), 0.3f);
    // Every node still where its joint holds it.
    SceneObject* car = SceneObject::Find("car");
    ASSERT_NE(car, nullptr);
    for (PostProcessJpint* n : car->GetComponentsInChildren<PostProcessJpint>()) {
        const ConfigurableJoint* j = n->joint.get();
        ASSERT_NE(j, nullptr);
        const Vector3 anchor = car->transform()->TransformPoint(j->connectedAnchor);
        const Vector3 at = n->transform()->position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << n->name();
        EXPECT_LT(Vector3::Distance(at, anchor), 0.5f) << n->name();
    }
}

TEST_F(CrashLab, ReportTellsTheCrashSize) {
    CarSpec spec;
    ASSERT_TRUE(CarBuilder::Preset("Hatch", spec));
    const float mass = spec.bodyMass + spec.nodeMass * static_cast<float>(CarNamed(RunShipped("rest"), "parked").nodes);
    const auto parked = CarNamed(RunFresh([] {
        ScenarioRunner::Scenario s;
        EXPECT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / "rest.json").string(), s));
        return s;
    }()), "parked");
    EXPECT_LT(parked.peakDeceleration, 0.5f);
    EXPECT_LT(parked.crashEnergy, 50.0f);
    float lastPeak = 0;
    for (float speed : {10.0f, 20.0f}) {
        const auto c = RunFresh(WallHit("Hatch", speed)).cars.at(0);
        // The wall takes (nearly) all the car had; the body stops within tenths of a second.
        const float energy = 0.5f * mass * speed * speed;
        EXPECT_GT(c.crashEnergy, 0.9f * energy) << speed;
        EXPECT_LT(c.crashEnergy, 1.02f * energy) << speed;
        EXPECT_GT(c.peakDeceleration, speed / 9.81f / 0.3f) << speed;
        EXPECT_LT(c.peakDeceleration, speed / 9.81f / 0.02f) << speed;
        EXPECT_GT(c.peakDeceleration, lastPeak) << speed;
        lastPeak = c.peakDeceleration;
    }
}
