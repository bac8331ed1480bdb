#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"

using namespace engine;

namespace {

class QueryTests : public PhysicsFixture {};

TEST_F(QueryTests, RaycastFindsTheNearestColliderWithPointNormalAndDistance) {
    Ground();
    SceneObject* box = Box("Box", {0, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.get(), box->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody(), box->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 7.f));
    auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider->gameObject()->name, "Ground");
}

} // namespace

namespace {

TEST_F(QueryTests, CastsFilterByLayerMaskAndTriggers) {
    const int sphere = LayerMask::NameToLayer("Sphere");
    SceneObject* wall = SceneObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 5});
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 1});
    SceneObject* panel = SceneObject::Create("Panel");
    panel->transform()->SetPosition({0, 0, 3});
    panel->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
    panel->layer = sphere;
    SceneObject* zone = SceneObject::Create("Zone");
    zone->transform()->SetPosition({0, 0, 1.5f});
    auto* zc = zone->AddComponent<SphereCollider>();
    zc->SetRadius(0.5f);
    zc->SetIsTrigger(true);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), zone);  // triggers count by default
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), panel);
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3f);
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, ~LayerMask::GetMask({"Sphere"}).value));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 10}, hit));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 1}, hit));

    // Sphere cast: the travel of the centre until the sphere touches.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 10, ~LayerMask::GetMask({"Sphere"}).value));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.distance, 4.f, 0.02f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
    // Off to the side the ray misses but the fat sphere grazes the panel's edge.
    EXPECT_FALSE(Physics::Raycast({2.3f, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::SphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, hit));
    auto all = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 10, Physics::AllLayers, QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject(), zone);
    EXPECT_EQ(all[2].collider->gameObject(), wall);
}

TEST_F(QueryTests, SphereCastSkipsWhatItStartsInsideAndOverlapSphereFindsIt) {
    SceneObject* block = SceneObject::Create("Block");
    block->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    SceneObject* far = SceneObject::Create("Far");
    far->transform()->SetPosition({0, 0, 6});
    far->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), far);
    auto inside = Physics::OverlapSphere({0, 0, 0.5f}, 0.1f);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->gameObject(), block);
    auto both = Physics::OverlapSphere({0, 0, 3}, 2.6f);  // 2 m to the block, 2.5 m to the far box
    EXPECT_EQ(both.size(), 2u);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 1.9f).empty());
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 5.4f}, 0.2f));
    // Into the caller's list: emptied first, the same colliders in the same order.
    std::vector<Collider*> into{nullptr, nullptr, nullptr};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 3}, 2.6f, into), 2);
    EXPECT_EQ(into, both);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 3}, 1.9f, into), 0);
    EXPECT_TRUE(into.empty());
}

TEST_F(QueryTests, HitsOnABodyNameTheChildColliderAndMeshTriangles) {
    SceneObject* car = Box("Car", {0, 0, 0}, 10);
    car->GetComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* mirror = SceneObject::Create("Mirror", car->transform());
    mirror->transform()->SetLocalPosition({2, 0, 0});
    auto* mc = mirror->AddComponent<SphereCollider>();
    mc->SetRadius(0.3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.get(), mc);
    EXPECT_EQ(hit.rigidbody(), car->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform(), car->transform());
    EXPECT_NEAR(hit.point.y, 0.3f, 1e-3f);

    SceneObject* floor = SceneObject::Create("Floor");
    floor->transform()->SetPosition({0, -10, 0});
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    ASSERT_TRUE(Physics::Raycast({-2, 0, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.get(), mesh);
    EXPECT_EQ(hit.triangleIndex, 1);
    EXPECT_NEAR(hit.distance, 10.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
}

// Casts against the turned children of a body: a ray, a sphere cast and an overlap sphere each
// just inside and just outside a child's reach, and a capsule end that pokes out of the box the
// capsule would have unturned.
TEST_F(QueryTests, CastsGrazingTurnedChildrenHitJustInsideAndMissJustOutside) {
    SceneObject* body = SceneObject::Create("Body");
    body->transform()->SetRotation(Quaternion::Euler(0, 0, 30));
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* ball = SceneObject::Create("Ball", body->transform());
    ball->transform()->SetLocalPosition({2, 0, 0});
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->SetRadius(0.5f);
    SceneObject* rod = SceneObject::Create("Rod", body->transform());
    rod->transform()->SetLocalPosition({-2, 0, 0});
    rod->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 45));
    auto* capsule = rod->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.2f);
    capsule->SetHeight(3);
    capsule->SetDirection(1);
    Frames(1);
    const Vector3 c = ball->transform()->position();
    RaycastHit hit;
    // Rays down the z axis, passing the ball's centre at 0.49 and 0.51.
    ASSERT_TRUE(Physics::Raycast(c + Vector3(0.49f, 0, 5), {0, 0, -1}, hit, 10));
    EXPECT_EQ(hit.collider.get(), sphere);
    EXPECT_NEAR(hit.distance, 5 - std::sqrt(0.5f * 0.5f - 0.49f * 0.49f), 5e-3f);  // grazing: Bullet's tolerance
    EXPECT_FALSE(Physics::Raycast(c + Vector3(0.51f, 0, 5), {0, 0, -1}, hit, 10));
    // A sphere cast of radius 0.2 passing at 0.65 and at 0.75.
    ASSERT_TRUE(Physics::SphereCast(c + Vector3(0, 0.65f, 5), 0.2f, {0, 0, -1}, hit, 10));
    EXPECT_EQ(hit.collider.get(), sphere);
    EXPECT_NEAR(hit.distance, 5 - std::sqrt(0.7f * 0.7f - 0.65f * 0.65f), 5e-3f);
    EXPECT_FALSE(Physics::SphereCast(c + Vector3(0, 0.75f, 5), 0.2f, {0, 0, -1}, hit, 10));
    // Overlap spheres of radius 0.2 at 0.68 and 0.72 from the centre.
    EXPECT_EQ(Physics::OverlapSphere(c + Vector3(0, 0, 0.68f), 0.2f).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere(c + Vector3(0, 0, 0.72f), 0.2f).empty());
    // The capsule's upper end, turned 75 degrees in all: hit on its axis, 1.3 m from its centre.
    const Vector3 axis = rod->transform()->rotation() * Vector3::up();
    const Vector3 end = rod->transform()->position() + axis * 1.3f;
    ASSERT_TRUE(Physics::Raycast(end + Vector3(0, 0, 4), {0, 0, -1}, hit, 10));
    ASSERT_TRUE(Physics::Raycast(end + Vector3(0, 0, 4), {0, 0, -1}, hit));  // an endless ray too
    EXPECT_EQ(hit.collider.get(), capsule);
    EXPECT_NEAR(hit.distance, 3.8f, 2e-3f);
}

// Rays onto a turned wedge hull (margin 0.01): short rays down onto its slope that stop a few
// millimetres short of the margin's surface, a few past it or well above it (but inside the hull's
// box), and rays along its top edge passing a few millimetres inside or outside the margin's reach.
// Only the rays that reach the surface hit, at the surface.
TEST_F(QueryTests, RaysOntoATurnedHullHitOnlyWhereTheyReachItsSurface) {
    SceneObject* body = SceneObject::Create("Wedge");
    body->transform()->SetPosition({30, 2, -12});
    body->transform()->SetRotation(Quaternion::Euler(10, 25, -15));
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* hull = body->AddComponent<MeshCollider>();
    // A prism whose top falls from y = 1 at x = -1 to y = 0 at x = 1: y = (1 - x) / 2.
    hull->SetMesh({{-1, 0, -1}, {1, 0, -1}, {-1, 1, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 1, 1}},
                  {0, 2, 1, 3, 4, 5, 0, 1, 4, 0, 4, 3, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 4});
    hull->SetConvex(true);
    Frames(1);
    const float margin = 0.01f;
    struct Case {
        Vector3 from, dir;  // in the wedge's frame
        float reach, distance;  // distance < 0: a miss
    };
    std::vector<Case> cases;
    const float rise = margin / std::sqrt(0.8f);  // the margin measured straight up from the slope
    for (float x : {-0.6f, 0.5f, 0.85f}) {
        const float surface = (1 - x) / 2 + rise;
        cases.push_back({{x, 2, 0.3f}, Vector3::down(), 2 - surface + 0.004f, 2 - surface});
        cases.push_back({{x, 2, 0.3f}, Vector3::down(), 2 - surface - 0.004f, -1});
        cases.push_back({{x, 2, 0.3f}, Vector3::down(), 2 - surface - 0.2f, -1});
    }
    // Along z past the edge at x = -1, y = 1, off it diagonally by d.
    for (float d : {0.006f, 0.014f, 0.3f}) {
        const Vector3 from(-1 - d / std::sqrt(2.f), 1 + d / std::sqrt(2.f), -3);
        cases.push_back({from, Vector3::forward(), 6, d < margin ? 2 - std::sqrt(margin * margin - d * d) : -1});
    }
    const Transform& t = *body->transform();
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast(t.TransformPoint(c.from), t.TransformDirection(c.dir), hit, c.reach);
        ASSERT_EQ(found, c.distance >= 0) << "from " << c.from << " reach " << c.reach;
        if (!found) continue;
        EXPECT_EQ(hit.collider.get(), hull);
        EXPECT_NEAR(hit.distance, c.distance, 3e-3f) << "from " << c.from;
    }
}

// A car's body with a trim piece on it and a node body of its own below it, a rig holding a
// static step, the ground: casts straight down through all of them, each part skipped in turn.
TEST_F(QueryTests, CastsLeaveOutEveryColliderOnOrBelowTheSkippedTransform) {
    Ground();
    SceneObject* car = Box("Car", {0, 5, 0}, 10);
    car->GetComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* trim = SceneObject::Create("Trim", car->transform());
    trim->transform()->SetLocalPosition({0, 2, 0});
    trim->AddComponent<SphereCollider>()->SetRadius(0.3f);
    SceneObject* node = SceneObject::Create("Node", car->transform());
    node->transform()->SetLocalPosition({0, -2, 0});
    node->AddComponent<SphereCollider>()->SetRadius(0.3f);
    node->AddComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* rig = SceneObject::Create("Rig");
    rig->transform()->SetPosition({0, 1, 0});
    SceneObject* step = SceneObject::Create("Step", rig->transform());
    step->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 1});

    const struct {
        SceneObject* skip;
        std::string hits;
    } cases[] = {
        {nullptr, "Trim Car Node Step Ground"},
        {car, "Step Ground"},
        {trim, "Car Node Step Ground"},  // inside the car's body: its other colliders stay
        {node, "Trim Car Step Ground"},
        {rig, "Trim Car Node Ground"},
        {step, "Trim Car Node Ground"},
    };
    std::vector<RaycastHit> hits;
    auto names = [&] {
        std::string out;
        for (const RaycastHit& h : hits) out += (out.empty() ? "" : " ") + h.collider->gameObject()->name;
        return out;
    };
    for (const auto& c : cases) {
        const Transform* skip = c.skip ? c.skip->transform() : nullptr;
        const std::string what = c.skip ? c.skip->name : "nothing";
        Physics::RaycastNonAlloc({0, 10, 0}, {0, -1, 0}, hits, 20, Physics::AllLayers, QueryTriggerInteraction::Ignore, skip);
        EXPECT_EQ(names(), c.hits) << "ray, skipping " << what;
        Physics::SphereCastNonAlloc({0, 10, 0}, 0.1f, {0, -1, 0}, hits, 20, Physics::AllLayers, QueryTriggerInteraction::Ignore, skip);
        EXPECT_EQ(names(), c.hits) << "sphere, skipping " << what;
    }
}

TEST_F(QueryTests, BadArgumentsFindNothingAndSayWhy) {
    Ground();
    LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({NAN, 5, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, -1, {0, -1, 0}, hit));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, INFINITY).empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
}

} // namespace

namespace {

// Every kind of change made between steps, each seen by the very next query (the queries before
// it have brought the world up to date, so nothing is left pending by accident).
TEST_F(QueryTests, QueriesBetweenStepsSeeEveryChangeSinceTheLastQuery) {
    SceneObject* target = SceneObject::Create("Target");
    target->transform()->SetPosition({0, 0, 5});
    auto* box = target->AddComponent<BoxCollider>();
    box->SetSize({1, 1, 1});
    SceneObject* floor = SceneObject::Create("Floor");
    floor->transform()->SetPosition({20, -10, 0});
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    SceneObject* lift = Box("Lift", {-20, 0, 0}, 10);
    lift->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Frames(1);

    RaycastHit hit;
    auto ahead = [&](LayerMask mask = Physics::DefaultRaycastLayers, QueryTriggerInteraction t = QueryTriggerInteraction::UseGlobal) {
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, mask, t) ? hit.distance : -1.f;
    };
    EXPECT_NEAR(ahead(), 4.5f, 1e-3f);
    target->transform()->SetPosition({0, 0, 8});
    EXPECT_NEAR(ahead(), 7.5f, 1e-3f) << "moved";
    target->layer = LayerMask::NameToLayer("Sphere");
    EXPECT_EQ(ahead(~LayerMask::GetMask({"Sphere"}).value), -1.f) << "layer changed";
    target->layer = 0;
    box->SetIsTrigger(true);
    EXPECT_EQ(ahead(Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore), -1.f) << "made a trigger";
    box->SetIsTrigger(false);
    box->SetEnabled(false);
    EXPECT_EQ(ahead(), -1.f) << "switched off";
    box->SetEnabled(true);
    EXPECT_NEAR(ahead(), 7.5f, 1e-3f) << "switched on";
    SceneObject* added = SceneObject::Create("Added");
    added->transform()->SetPosition({0, 0, 3});
    added->AddComponent<SphereCollider>()->SetRadius(0.5f);
    EXPECT_NEAR(ahead(), 2.5f, 1e-3f) << "added";

    ASSERT_TRUE(Physics::Raycast({20, 0, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    mesh->SetMesh({{-5, 4, -5}, {5, 4, -5}, {5, 4, 5}, {-5, 4, 5}}, {0, 2, 1, 0, 3, 2});
    ASSERT_TRUE(Physics::Raycast({20, 0, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 6, 1e-3f) << "mesh edited";

    ASSERT_TRUE(Physics::Raycast({-20, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    lift->GetComponent<Rigidbody>()->MovePosition({-20, 2, 0});
    ASSERT_TRUE(Physics::Raycast({-20, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f) << "kinematic move ahead of the step";
}

} // namespace
