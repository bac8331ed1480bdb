#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"

#include <cmath>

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
