// The node: set-up, the rest-position box, re-anchoring, the per-step cache, the settings object.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/MeshRenderer.h"
#include "game/softbody/OrangeContainer.h"
#include "game/vehicle_parts/ScrapeSound.h"
#include "packages/traffic/TrafficVehicle.h"
#include "game/softbody/SpheresManager.h"
#include "SoftbodyTestCar.h"

using namespace engine;

namespace {
constexpr float kAnchorEps = 1e-5f;
}

class NodeNetwork : public SoftbodyFixture {};

TEST_F(NodeNetwork, SetUpAnchorsTheNodeAndTunesItsBodies) {
    // Set before the car exists, because a node copies the iteration count to its body during
    // set-up. The 12 is checked below.
    settings->iterations = 12;
    TestCar car = MakeTestCar({{0.4f, 1.2f, -1.5f}}, {});
    PostProcessJpint& n = *car.nodes[0];

    EXPECT_EQ(n.InitialPos(), Vector3(0.4f, 1.2f, -1.5f));
    // The rest position is measured in the container and the anchor in the car body's space. The
    // container sits 0.36 lower, so y becomes 0.84.
    EXPECT_EQ(n.baseAnchorPos, Vector3(0.4f, 1.2f - 0.36f, -1.5f));
    EXPECT_EQ(car.J(0).connectedAnchor, n.baseAnchorPos);
    // With automatic configuration on, the joint would work out the connected anchor by itself and
    // overrule the one the node sets.
    EXPECT_FALSE(car.J(0).autoConfigureConnectedAnchor);
    EXPECT_FALSE(car.J(0).enablePreprocessing);
    EXPECT_EQ(car.J(0).connectedMassScale, 1);
    EXPECT_EQ(n.sparkles.get(), car.body->GetComponent<Sparkles>());

    Rigidbody& rb = *n.rb;
    EXPECT_FLOAT_EQ(rb.drag(), 0.05f);
    EXPECT_FLOAT_EQ(rb.angularDrag(), 0.05f);
    EXPECT_EQ(rb.interpolation(), RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(rb.collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_FALSE(rb.useGravity());
    EXPECT_EQ(rb.solverIterations(), 12);
    // Setting up a node tunes the car's own body as well, with twice the drag of the node's.
    EXPECT_FLOAT_EQ(car.rb->drag(), 0.1f);
    EXPECT_FLOAT_EQ(car.rb->angularDrag(), 0.1f);
    EXPECT_EQ(n.localPosition, n.InitialPos());
    EXPECT_EQ(n.myTransform.get(), n.transform());
}

TEST_F(NodeNetwork, SetUpHidesMarkersAndGivesPlayerCarNodesAScrapeSound) {
    auto clip = AudioClip::Create("scrape", std::vector<float>(100, 0.f), 1, 8000);
    auto marked = [&](TestCar& car) {
        // The clip has to be on the body before the nodes wake, since each node takes it from
        // there for its scrape sound.
        car.body->GetComponent<Sparkles>()->scrapeSound = clip;
        SceneObject* marker = SceneObject::Create("Marker", car.nodes[0]->transform());
        marker->AddComponent<MeshRenderer>();
        // One renderer on a child and one on the node itself, as both kinds must be hidden.
        car.nodes[0]->gameObject()->AddComponent<MeshRenderer>();
    };
    TestCar car = MakeTestCar({{0, 0, 1}}, {}, {.beforeWake = marked});
    // The argument true includes inactive objects in the search.
    for (MeshRenderer* r : car.nodes[0]->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) EXPECT_FALSE(r->enabled());
    auto* scrape = car.nodes[0]->GetComponent<BumpAndScrape::ScrapeSound>();
    ASSERT_NE(scrape, nullptr);
    EXPECT_EQ(scrape->Clip, clip);
    EXPECT_FLOAT_EQ(scrape->ClipVolume, 1);

    // A traffic car's nodes get none, and know their traffic vehicle.
    TestCar traffic = MakeTestCar({{0, 0, 1}}, {}, {.beforeWake = [](TestCar& c) {
                                                       c.body->AddComponent<traffic::TrafficVehicle>();
                                                   }});
    EXPECT_EQ(traffic.nodes[0]->GetComponent<BumpAndScrape::ScrapeSound>(), nullptr);
    EXPECT_EQ(traffic.nodes[0]->vehicleComponent.get(), traffic.body->GetComponent<traffic::TrafficVehicle>());
}

// The box: from the undamaged anchor, toward the container origin by half the node's offset
// plus 0.1, and 0.1 the other way; y reaches 0.1 further toward the origin, at most 0.5.
struct BoxCase {
    // The position is given in container space. The limit is the signed extra reach on each axis
    // beyond the plain 0.1 margin, and its sign tells which face of the box moves out.
    Vector3 position;
    Vector3 linearLimit;
};

class NodeBox : public NodeNetwork, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(NodeBox, LimitsAndBoundsOfTheRestPosition) {
    const BoxCase c = GetParam();
    TestCar car = MakeTestCar({c.position}, {});
    PostProcessJpint& n = *car.nodes[0];
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(n.linearLimit[a], c.linearLimit[a], kAnchorEps) << "axis " << a;

    // Pushed far each way along each axis, re-anchoring stops at the box's faces.
    for (int a = 0; a < 3; ++a) {
        for (float push : {-10.0f, 10.0f}) {
            // Each push starts from the rest position again, so just one axis is out of place at a
            // time.
            Vector3 p = c.position;
            p[a] += push;
            car.T(0).SetLocalPosition(p);
            n.SetJointNoEnum(false);
            const float b = n.baseAnchorPos[a], l = c.linearLimit[a];
            // For the node at y = 2 the base is 1.64 and the limit -0.9. The lower face is then
            // 1.64 - 0.1 - 0.9 = 0.64 and the upper one 1.74. A push of 10 goes past both.
            const float expected = push < 0 ? b - 0.1f + std::min(l, 0.0f) : b + 0.1f + std::max(l, 0.0f);
            EXPECT_NEAR(car.J(0).connectedAnchor[a], expected, kAnchorEps) << "axis " << a << " push " << push;
            const int other = (a + 1) % 3;
            // An axis that was not pushed has to stay at its base, so clamping works on each axis
            // separately.
            EXPECT_NEAR(car.J(0).connectedAnchor[other], n.baseAnchorPos[other], kAnchorEps);
        }
    }
}

// The last case mixes the signs: x gives -1 / 2 = -0.5, y gives -0.25 + 0.1 = -0.15, and z gives
// 1.6 / 2 = 0.8.
INSTANTIATE_TEST_SUITE_P(Cases, NodeBox,
                         ::testing::Values(BoxCase{{0, 0, 0}, {0, 0.1f, 0}},          // +-0.1, y -0.1..+0.2
                                           BoxCase{{0, 2, 0}, {0, -0.9f, 0}},         // -1 + 0.1
                                           BoxCase{{0, -2, 0}, {0, 1, 0}},            // 1 stays
                                           BoxCase{{0, -0.9f, 0}, {0, 0.5f, 0}},      // 0.45 + 0.1 capped
                                           BoxCase{{1, 0.5f, -1.6f}, {-0.5f, -0.15f, 0.8f}}));

TEST_F(NodeNetwork, ReanchoringAtTheBoxEdgeAndByLerp) {
    TestCar car = MakeTestCar({{1, 0, 0}}, {});
    PostProcessJpint& n = *car.nodes[0];
    // Pushed 2 units inward from x = 1: the anchor stops at base.x - 0.6.
    car.T(0).SetLocalPosition({-1, 0, 0});
    n.SetJointNoEnum(false);
    EXPECT_NEAR(car.J(0).connectedAnchor.x, n.baseAnchorPos.x - 0.6f, kAnchorEps);

    // The lerp form moves fixed step × 10 of the way (0.2 at 0.02 s) and clamps too.
    car.J(0).connectedAnchor = n.baseAnchorPos;
    // The anchor was put back first because the lerp starts from its current value, which the
    // clamp above had left at 0.4.
    car.T(0).SetLocalPosition({0.8f, 0, 0});
    n.SetJointNoEnum2(true);
    // From 1 toward 0.8 by a fifth of the way gives 0.96. That is inside the box, so the clamp
    // changes nothing here.
    EXPECT_NEAR(car.J(0).connectedAnchor.x, 1 - 0.2f * 0.2f, kAnchorEps);
}

TEST_F(NodeNetwork, NodeWithoutJointIgnoresReanchoring) {
    TestCar car = MakeTestCar({{0, 0, 1}}, {});
    SceneObject* loose = SceneObject::Create("Loose", car.container->transform());
    loose->transform()->SetLocalPosition({0, 0, -1});
    // The car is already active, so the node wakes at once and takes z = -1 as its rest position.
    // The later move to -3 must not change that.
    auto* node = loose->AddComponent<PostProcessJpint>();
    EXPECT_FALSE(node->joint);
    loose->transform()->SetLocalPosition({0, 0, -3});
    // Both calls have to return without touching the absent joint.
    node->SetJointNoEnum(false);
    node->ClampPosition();
    EXPECT_EQ(node->InitialPos(), Vector3(0, 0, -1));
}

TEST_F(NodeNetwork, PerStepCacheFollowsTheNodeAndTheCarBody) {
    TestCar car = MakeTestCar({{0, 0.5f, 1}}, {}, {.at = {3, 1, 2}});
    car.rb->SetVelocity({0, 0, 4});
    // The nodes get the same speed as the car, so the joints are not strained and the local
    // positions stay at rest.
    for (PostProcessJpint* n : car.nodes) n->rb->SetVelocity({0, 0, 4});
    Frames(5);
    PostProcessJpint& n = *car.nodes[0];
    // Taken at the start of the fifth step: four steps of 4 m/s from z = 3.
    EXPECT_NEAR(n.carVelocity.z, 4, 0.05f);
    // The node starts at z = 2 + 1 = 3 and has gone 4 × 4 × 0.02 = 0.32 further when the cache is
    // filled.
    EXPECT_NEAR(n.position.z, 3 + 4 * 4 * 0.02f, 0.01f);
    EXPECT_NEAR((n.localPosition - n.InitialPos()).magnitude(), 0, 0.01f);
}

TEST_F(NodeNetwork, BindingFindsSolverAndSkinAndFollowsSphereEditing) {
    SpheresManager* manager = SceneObject::Create("Spheres")->AddComponent<SpheresManager>();
    TestCar car = MakeTestCar({{0, 0, 1}, {0, 0, -1}}, {});
    // The skin is added after the nodes have woken and is still found, because they bind in the
    // first frame and not on waking.
    auto* skin = car.body->AddComponent<OrangeContainer>();
    EXPECT_FALSE(car.nodes[0]->theSolver);
    Frames(1);
    EXPECT_EQ(car.nodes[0]->theSolver.get(), car.solver);
    EXPECT_EQ(car.nodes[1]->orangeContainer.get(), skin);
    // Each node listens to the manager once. A destroyed node must take its listener away, which
    // the count of 1 below checks.
    EXPECT_EQ(manager->IsOn.listenerCount(), 2);

    SceneObject::Destroy(car.nodes[0]->gameObject());
    Frames(1);
    EXPECT_EQ(manager->IsOn.listenerCount(), 1);
}

TEST_F(NodeNetwork, OneSettingsObjectSurvivesSceneLoads) {
    // A value of its own tells this object apart from the second one, which carries 0.2.
    settings->pushCoeff = 0.7f;
    SceneObject* parent = SceneObject::Create("Level");
    SceneObject* second = SceneObject::Create("Settings2", parent->transform());
    second->AddComponent<SolverSettings>()->pushCoeff = 0.2f;
    EXPECT_EQ(second->transform()->parent(), nullptr);  // detached either way
    // Destruction takes effect during a frame, so the second object is looked up after one has
    // passed.
    Frames(1);
    EXPECT_EQ(SolverSettings::Instance.get(), settings);
    EXPECT_EQ(SceneObject::Find("Settings2"), nullptr);  // destroyed itself

    SceneManager::RegisterSceneBuilder("SoftbodyNextLevel", [](Scene&) {});
    SceneManager::LoadScene("SoftbodyNextLevel");
    Frames(1);
    SceneManager::ClearSceneBuilders();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "SoftbodyNextLevel");
    // The level of the old scene is gone, which proves that the load really cleared the scene
    // while the settings stayed.
    EXPECT_EQ(SceneObject::Find("Level"), nullptr);
    ASSERT_EQ(SolverSettings::Instance.get(), settings);
    EXPECT_FLOAT_EQ(settings->pushCoeff, 0.7f);
}
