// The shipped map scenes: the files are what the map builder makes, the scenes have the agreed
// groups, every spawn point puts a car on solid ground and has its picture on the map screen, and
// free-ride scripts drive them.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "game/cameras/VehicleCamera.h"
#include "game/lab/FreeRide.h"
#include "game/lab/MapBuilder.h"
#include "game/state/PublishPreset.h"
#include "game/state/Publisher.h"
#include "game/state/StateFixture.h"
#include "game/vehicles/SpawnPoints.h"
#include "game/vehicles/RespawnTrigger.h"
#include "game/vehicles/VehicleSpawner.h"

using nlohmann::json;
namespace fs = std::filesystem;

// Builds each map in memory and holds the shipped files against it, then plays the maps and checks
// cars, cameras and scripts. The comparison tests read a MapScene that MapBuilder::Build has
// filled and never enter play. The spawn tests go through FreeRide::EnterPlay and step frames
// themselves, while the script tests hand a whole ride to FreeRide::Run and read its report
// afterwards. Tests that play share the static VehicleSpawner::Instance, which the fixture clears
// after each test.
class Maps : public StateFixture {
protected:
    void TearDown() override {
        // The instance is static and would outlive the test, so it is let go before the base class
        // takes down the rest.
        VehicleSpawner::Instance.Reset();
        StateFixture::TearDown();
    }
};

TEST_F(Maps, ShippedMapFilesAreWhatTheBuilderMakes) {
    for (const std::string& name : MapBuilder::MapNames()) {
        MapScene map(name);
        ASSERT_TRUE(MapBuilder::Build(name, map));
        const fs::path root = engine::Resources::ContentRoot();
        // Keys are paths relative to the content root, so the same string names the built document
        // and the shipped file.
        for (const auto& [rel, doc] : map.jsonFiles) {
            std::ifstream in(root / rel);
            ASSERT_TRUE(in) << rel << ": run mapbuilder to write the maps again";
            // Parsed documents are compared, not text, so indentation and the order of keys in the
            // file make no difference.
            EXPECT_EQ(json::parse(in), doc) << rel << ": run mapbuilder to write the maps again";
        }
        for (const auto& [rel, texture] : map.pngFiles) {
            // Resources are loaded by path without extension: the last four characters, ".png",
            // are cut off, so "Maps/a/b.png" is loaded as "Maps/a/b".
            auto shipped = engine::Resources::Load<engine::Texture>(rel.substr(0, rel.size() - 4));
            ASSERT_TRUE(shipped) << rel;
            EXPECT_EQ(shipped->pixels(), texture->pixels()) << rel;
        }
        // Nothing stale: every mesh and material shipped for the map is one the builder makes.
        for (const char* folder : {"Meshes", "Materials"})
            for (const auto& f : fs::directory_iterator(root / "Maps" / name / folder)) {
                // The loops above go from the builder to the disk, this one from the disk to the
                // builder. The key is put together with forward slashes to match those in
                // jsonFiles. Only jsonFiles is searched, so a file of another kind in these two
                // folders is reported too.
                const std::string rel = "Maps/" + name + "/" + folder + "/" + f.path().filename().string();
                EXPECT_TRUE(map.jsonFiles.count(rel)) << rel << " is not made by the builder";
            }
    }
}

TEST_F(Maps, ScenesHoldTheAgreedGroupsAndStayCheapEnoughForAPhone) {
    for (const std::string& name : MapBuilder::MapNames()) {
        MapScene map(name);
        ASSERT_TRUE(MapBuilder::Build(name, map));
        const json& scene = map.jsonFiles.at("scenes/" + name + ".json");
        std::vector<std::string> roots;
        for (const json& o : scene["objects"]) roots.push_back(o["name"]);
        // Vectors are compared, so the order of the groups counts as well as their names. The
        // lookup of PlaymodeObjects by index 4 below depends on that order.
        EXPECT_EQ(roots, (std::vector<std::string>{"GamemodeSelector", "World", "MenuObjects", "GarageObjects", "PlaymodeObjects"}));
        const json& play = scene["objects"][4];
        EXPECT_EQ(play["active"], false);
        std::set<std::string> inPlay;
        for (const json& o : play["children"]) inPlay.insert(o["name"]);
        // A set lookup: these six must be there, in any order, and further children are allowed.
        for (const char* needed : {"playmodeGui", "VehicleSpawner", "VehicleCamera", "RespawnTriggers", "FixedCamera", "CinematicCamera"})
            EXPECT_TRUE(inPlay.count(needed)) << name << " lacks " << needed;
        EXPECT_GE(map.stats.triggers, 5) << name << ": under the map and along its edges";
        EXPECT_LT(map.stats.triangles, 40000) << name;
        // The three kinds of collider share one budget: 100 boxes, 30 capsules and 19 meshes make
        // 149 and pass, one more of any kind fails.
        EXPECT_LT(map.stats.boxColliders + map.stats.capsuleColliders + map.stats.meshColliders, 150) << name;
    }
}

TEST_F(Maps, EveryMapScreenTileHasAPictureOfItsSpawnPoint) {
    const auto publisher = GameData::Publisher();
    ASSERT_TRUE(publisher && publisher->preset);
    for (const SceneInfo& info : publisher->preset->scenes) {
        ASSERT_TRUE(info.spawnPoints) << info.name;
        // The template is instantiated so that its SpawnPoints component can be read; the icons
        // are then matched to the points by number only.
        engine::SceneObject* points = engine::SceneObject::Instantiate(*info.spawnPoints);
        const SpawnPoints* sp = points->GetComponent<SpawnPoints>();
        ASSERT_NE(sp, nullptr) << info.name;
        EXPECT_EQ(info.sceneSpawnIcons.size(), sp->spawnPoints.size()) << info.name << ": one tile per spawn point";
        for (const std::string& icon : info.sceneSpawnIcons) {
            // Made by spawnpictures: 2:1, for the tile and for the large picture beside the list.
            auto picture = engine::Resources::TryLoad<engine::Texture>(icon);
            ASSERT_TRUE(picture) << icon << ": run spawnpictures to draw the spawn pictures";
            EXPECT_EQ(picture->width(), 2 * picture->height()) << icon;
        }
    }
}

// Map and spawn point: the catalogue car lands on the ground there and stands.
class MapSpawn : public Maps, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(MapSpawn, TheCarStandsOnTheGroundAtTheSpawnPointWithTheCameraBehindIt) {
    const auto [map, spawn] = GetParam();
    // Car 1 here goes with carInfos()[1] below, whose spawnOffset the height check uses; change
    // both together.
    ASSERT_TRUE(FreeRide::EnterPlay(map, 1, spawn));
    Frames(75);  // 1.5 s
    VehicleSpawner* s = VehicleSpawner::Instance.get();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNumOfVehicles(), 1);
    // Guards the index into spawnPoints on the next line.
    ASSERT_GT(static_cast<int>(s->spawnPoints.size()), spawn);
    const engine::Vector3 point = s->spawnPoints[static_cast<std::size_t>(spawn)]->position();
    engine::SceneObject* car = s->GetCurrentCar();
    const engine::Vector3 at = car->transform()->position();
    // Only x and z count, since the car is meant to drop: 0.3 m in x and 0.4 m in z make 0.5 m,
    // which passes.
    EXPECT_LT(std::hypot(at.x - point.x, at.z - point.z), 1.0f) << "the car rolled or slid away";
    // It dropped from its spawn height onto its wheels, not through the road.
    const float drop = GameData::carInfos()[1].spawnOffset - (at.y - point.y);
    // The drop is the spawn offset less the car's present height above the point. With an offset
    // of 1.0 and the car 0.7 above the point it is 0.3. A car still at its spawn height gives 0,
    // and one that fell through the road gives more than 0.5.
    EXPECT_GT(drop, 0.1f);
    EXPECT_LT(drop, 0.5f) << "not standing on the ground";
    EXPECT_TRUE(car->GetComponent<vehicle::VehicleController>()->IsGrounded());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), map) << "a respawn volume fired";
    VehicleCamera* cam = s->activePlayerCamera.get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->cameraTarget.playerVehicle->gameObject(), car);
    const engine::Vector3 toCamera = cam->transform()->position() - at;
    // The dot product with the unit forward vector is the signed distance along the car's heading:
    // a camera 5 m behind gives -5, and one in front gives a positive number.
    EXPECT_LT(engine::Vector3::Dot(toCamera, car->transform()->forward()), -2) << "the chase camera is behind the car";
}

// Each pair becomes a test of its own. The list is written by hand, so a spawn point added to a
// map is not covered until its pair is added here.
INSTANTIATE_TEST_SUITE_P(Maps, MapSpawn,
                         ::testing::Values(std::pair{"GridMap1", 0}, std::pair{"GridMap1", 1}, std::pair{"GridMap1", 2},
                                           std::pair{"GridMap1", 3}, std::pair{"Highlands", 0}, std::pair{"Highlands", 1},
                                           std::pair{"Highlands", 2}));

TEST_F(Maps, AFreeRideRespawnsAddsACarSwitchesAndChangesTheCamera) {
    FreeRide::Script script;
    ASSERT_TRUE(FreeRide::Load((engine::Resources::ContentRoot() / "freeride" / "gridmap1_car_actions.json").string(), script));
    FreeRide::Report r;
    // Declared before the run so that it catches what the run logs.
    engine::LogCapture log;
    ASSERT_TRUE(FreeRide::Run(script, "", r));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "the cars find the solver's settings";
    // Returns the latest sample taken no later than t, or the first one if t is before them all.
    // It counts on samples being in time order and not empty. The 1e-6 lets a sample stored as
    // 2.9000001 still answer for 2.9. The times asked for below depend on the event times in the
    // script file.
    auto at = [&](double t) {
        const FreeRide::Sample* best = &r.samples.front();
        for (const FreeRide::Sample& s : r.samples)
            if (s.t <= t + 1e-6) best = &s;
        return *best;
    };
    EXPECT_GT(at(2.9).speedKmh, 10) << "the keyboard drives the car";
    EXPECT_EQ(at(3.5).cars, 1) << "a respawn renews the car in place";
    EXPECT_GT(at(3.5).carPosition.z, 3);
    const FreeRide::Sample extra = at(4.3);
    EXPECT_EQ(extra.cars, 2);
    EXPECT_EQ(extra.drivenIndex, 1);
    // A prefix test, so anything that follows "Pickup" in the object's name is accepted.
    EXPECT_EQ(extra.drivenName.rfind("Pickup", 0), 0u) << extra.drivenName;
    EXPECT_LT(extra.cameraDistance, 12) << "the camera went with the new car";
    const FreeRide::Sample back = at(5.1);
    EXPECT_EQ(back.drivenIndex, 0);
    // Holds for every sample, so the camera may not lag behind by even one sample when the driven
    // car changes.
    for (const FreeRide::Sample& s : r.samples) EXPECT_TRUE(s.cameraOnDrivenCar) << s.t;
    EXPECT_EQ(at(6.5).cameraMode, "FIXED");
    EXPECT_EQ(at(7).drivenIndex, 1);
}

TEST_F(Maps, FreeRideScriptsWithMistakesAreRefusedNamingTheEntry) {
    // Each script has a single mistake, paired with the field path that the error must name;
    // events are counted from 0.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"duration": 2})", "map"},
        {R"({"map": "GridMap1", "events": [{"t": 1, "action": "fly"}]})", "events[0].action"},
        {R"({"map": "GridMap1", "events": [{"t": 1, "screenshot": "../../etc/x"}]})", "events[0].screenshot"},
        {R"({"map": "GridMap1", "events": [{"t": 1, "press": ["warp"]}]})", "events[0].press"},
        {R"({"map": "GridMap1", "duration": -3})", "duration"},
        {R"({"map": "GridMap1", "events": [{"action": "respawn"}]})", "events[0].t"},
    };
    for (auto [text, field] : bad) {
        // A fresh capture for each script, so a message from an earlier one cannot satisfy the
        // check.
        engine::LogCapture log;
        FreeRide::Script s;
        EXPECT_FALSE(FreeRide::Parse(json::parse(text), "bad.json", s)) << text;
        EXPECT_TRUE(log.Contains(field, engine::LogLevel::Error)) << text;
    }
    FreeRide::Report r;
    FreeRide::Script missing;
    // A script built in code skips Parse, so here it is Run itself that must refuse the unknown
    // map.
    missing.map = "Atlantis";
    engine::LogCapture log;
    EXPECT_FALSE(FreeRide::Run(missing, "", r));
    EXPECT_TRUE(log.Contains("Atlantis", engine::LogLevel::Error));
}
