// The vertex denter (radius, fall-off, cap, impulse scaling, layers, child meshes, colliders,
// pinned handles), the collision hull and the ear clipper.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "game/softbody/AttachToCollider.h"
#include "game/softbody/Damager.h"
#include "game/softbody/DynamicMesh.h"
#include "game/softbody/Triangulator.h"
#include "packages/ik/FabrikChain.h"
#include "ExpectNear.h"
#include "SoftbodyTestCar.h"

using namespace engine;

namespace {
// Index of the mesh vertex at a local position.
int VertexAt(const Mesh& mesh, const Vector3& local) {
    // A match within 0.1 mm counts, and the lowest index wins if two vertices share the position.
    for (int i = 0; i < mesh.vertexCount(); ++i)
        if (Vector3::Distance(mesh.vertices()[static_cast<std::size_t>(i)], local) < 1e-4f) return i;
    // The callers cast the result to size_t and index with it, so the position they pass has to be
    // one the given mesh really holds. That is why they search the undented copy and not the
    // dented mesh.
    return -1;
}
} // namespace

// The tests share one order of calls: Make builds the car, Snapshot copies the undented mesh, Hit
// hands a made-up contact to the damager, and a frame applies it. World then finds a vertex by its
// old position and reports where it is now.
class MeshDeformation : public EngineFixture {
protected:
    // A damaged object at the origin with a flat 2 × 2 m panel (vertices every 0.1 m) as a child
    // at `at`, turned by `turn`.
    void Make(const Vector3& at, const Quaternion& turn = Quaternion::identity(), bool readable = true) {
        car = SceneObject::Create("Car");
        // The car stays inactive while it is put together, so the damager wakes at SetActive(true)
        // with its mesh child and its settings already in place.
        car->SetActive(false);
        panel = SceneObject::Create("Panel", car->transform());
        panel->transform()->SetLocalPositionAndRotation(at, turn);
        auto mesh = MeshPrimitives::Plane(2, 2, 20);
        // Readability is decided before the car wakes, because the damager sorts out unreadable
        // meshes during set-up and not at the first hit.
        mesh->SetReadable(readable);
        panel->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        damager = car->AddComponent<Damager>();
        damager->damage.damager = car;
        // With vertices 0.1 apart, a radius of 0.4 puts one vertex exactly at half radius (0.2)
        // and another clearly outside (0.5), which the fall-off test depends on.
        damager->damage.damageRadius = 0.4f;
        car->SetActive(true);
        Frames(1);
    }
    // A contact start of the given impulse at a world point, from an object (with a body of
    // `mass` when above 0) on `layer`.
    void Hit(const Vector3& point, float impulse, float mass = 0, int layer = 0) {
        SceneObject* other = SceneObject::Create("Other");
        other->layer = layer;
        Collision c;
        c.gameObject = other;
        // With mass 0 the contact carries no body, which is how the tests reach the damager's path
        // without a mass factor.
        if (mass > 0) {
            auto* rb = other->AddComponent<Rigidbody>();
            rb->SetMass(mass);
            // Kinematic, so gravity and contacts do not move the body during the frame that
            // follows.
            rb->SetIsKinematic(true);
            c.rigidbody = rb;
        }
        // The impulse points along z in every test, yet the turned panel dents along x. The tests
        // therefore use its size, while the direction of a dent comes from the damaged object.
        c.impulse = Vector3(0, 0, impulse);
        ContactPoint p;
        p.point = point;
        c.contacts.push_back(p);
        // The handler is called directly, with no simulated crash, so point, impulse and mass are
        // exact. It just records the hit: the vertices still have their old positions until the
        // next frame.
        damager->OnCollisionEnter(c);
    }
    Vector3 World(const Vector3& local) const {
        const Mesh& m = *panel->GetComponent<MeshFilter>()->GetMesh();
        // The index comes from the undented copy and the position from the current mesh. This
        // works because a dent moves vertices without reordering them, and it needs a Snapshot
        // taken beforehand.
        return panel->transform()->TransformPoint(m.vertices()[static_cast<std::size_t>(VertexAt(*original, local))]);
    }
    // A full copy, not another pointer to the same mesh: otherwise the dent would move these
    // vertices too and the lookup by old position would fail.
    void Snapshot() { original = std::make_shared<Mesh>(*panel->GetComponent<MeshFilter>()->GetMesh()); }

    // Tests that loop call Make several times and overwrite these pointers. The earlier cars stay
    // in the scene but receive no further hits, since Hit talks to the current damager.
    SceneObject* car = nullptr;
    SceneObject* panel = nullptr;
    Damager* damager = nullptr;
    std::shared_ptr<Mesh> original;
};

TEST_F(MeshDeformation, ADentFallsOffWithDistanceAndIsCapped) {
    struct Case {
        float cap;
        float atContact, atHalfRadius;  // expected moves toward the origin (m)
    };
    // 50000 N·s from a 1500 kg body: 5 × 1.5 = 7.5; 7.5 × 0.1 = 0.75 at the contact point.
    for (const Case& c : {Case{0, 0.75f, 0.375f}, Case{0.5f, 0.5f, 0.375f}}) {
        Make({0, 0, 2});
        // A cap of 0 means no cap: the first case keeps its full 0.75.
        damager->damage.maximumDamage = c.cap;
        Snapshot();
        Hit({0, 0, 2}, 50000, 1500);
        // Applied on the next frame.
        ExpectNear(World({0, 0, 0}), {0, 0, 2});
        Frames(1);
        ExpectNear(World({0, 0, 0}), {0, 0, 2 - c.atContact});
        // Fall-off is linear: 0.2 is half of the 0.4 radius, so half of 0.75 remains, 0.375. The
        // capped case expects the same 0.375, which shows that the cap is applied after the
        // fall-off. Capping first would give 0.25 here.
        ExpectNear(World({0.2f, 0, 0}), {0.2f, 0, 2 - c.atHalfRadius});
        ExpectNear(World({0.5f, 0, 0}), {0.5f, 0, 2});  // outside the radius
        // The whole dent is done in one frame, so the "now" flag is already down while the lasting
        // one stays up.
        EXPECT_TRUE(damager->damage.deformed);
        EXPECT_FALSE(damager->damage.deformingNow);
    }
}

TEST_F(MeshDeformation, ImpulseScalingFloorAndCeiling) {
    struct Case {
        float impulse, mass, expectedMove;
    };
    // The strength is impulse / 10000, times mass / 1000 when the other object has a body. It is
    // then held to at most 10 and ignored below 1, and a tenth of it is the move in metres. So
    // 500000 gives 50, held to 10, and a dent of 1.0.
    for (const Case& c : {Case{5000, 0, 0},           // 0.5: below the minimum
                          Case{500000, 0, 1.0f},      // 50: dents as 10
                          Case{20000, 500, 0.1f}}) {  // 2 × 0.5 = 1: at the minimum, dents
        Make({0, 0, 2});
        // The default cap of 0.5 would hide the 1.0 m dent of the second case.
        damager->damage.maximumDamage = 0;
        Snapshot();
        Hit({0, 0, 2}, c.impulse, c.mass);
        Frames(1);
        // The panel starts at z = 2 and dents toward the origin, so the difference is positive for
        // a move inward.
        EXPECT_NEAR(2 - World({0, 0, 0}).z, c.expectedMove, 1e-4f) << c.impulse;
    }
}

TEST_F(MeshDeformation, LayersOutsideTheFilterNeverDent) {
    Make({0, 0, 2});
    // The mask holds just layer 0, while the hit below comes from layer 9.
    damager->damage.damageFilter = LayerMask(1u << 0);
    Snapshot();
    Hit({0, 0, 2}, 50000, 1500, 9);
    Frames(1);
    ExpectNear(World({0, 0, 0}), {0, 0, 2});
    // The flag reports that a contact was handled, not that a vertex moved: it is set even though
    // the filter kept the panel flat.
    EXPECT_TRUE(damager->damage.deformed);
}

TEST_F(MeshDeformation, ATurnedChildMeshDentsTowardTheDamagedObject) {
    Make({2, 0, 0}, Quaternion::Euler(0, 90, 0));
    damager->damage.maximumDamage = 0;
    Snapshot();
    Hit({2, 0, 0}, 50000, 1500);
    Frames(1);
    // The panel is yawed by 90 degrees, so this move along world x is a move along z in its own
    // space. A dent added to the local vertices without conversion would go sideways.
    ExpectNear(World({0, 0, 0}), {2 - 0.75f, 0, 0});
}

TEST_F(MeshDeformation, AContactFarFromTheMeshLeavesIt) {
    Make({0, 0, 2});
    Snapshot();
    // No vertex is further than about 1.42 m from the panel's centre, so this contact, 3 m away,
    // stays more than 1.5 m from the mesh, well past the 0.4 radius.
    Hit({0, 3, 2}, 50000, 1500);
    Frames(1);
    ExpectNear(World({0, 0, 0}), {0, 0, 2});
}

TEST_F(MeshDeformation, UnreadableMeshesAreReportedAndLeftAlone) {
    // The capture has to start before Make, because the error is logged while the car is being set
    // up.
    LogCapture log;
    Make({0, 0, 2}, Quaternion::identity(), false);
    EXPECT_TRUE(log.Contains("Not deformable mesh detected. Mesh of the Panel isReadable is false", LogLevel::Error));
    // The mesh is dropped from the list at set-up, so later hits have nothing of it to work on.
    EXPECT_TRUE(damager->damage.meshFilters.empty());
}

TEST_F(MeshDeformation, MeshCollidersAreRebuiltWithTheDent) {
    Make({0, 0, 2});
    // The collider is added after the damager has woken and is still rebuilt, so it need not be
    // there at set-up.
    auto* col = panel->AddComponent<MeshCollider>();
    col->SetMesh(panel->GetComponent<MeshFilter>()->GetMesh()->ToCollisionMesh());
    const unsigned before = col->meshVersion();
    Snapshot();
    Hit({0, 0, 2}, 50000, 1500);
    Frames(1);
    EXPECT_GT(col->meshVersion(), before);
    const int v = VertexAt(*original, {0, 0, 0});
    // The collider stores local positions, so the dent reads as -0.5 and not 1.5. The raw 0.75 has
    // been held to the default cap. The same index fits because the collision mesh keeps the
    // vertex order.
    EXPECT_NEAR(col->sharedMesh()->vertices[static_cast<std::size_t>(v)].z, -0.5f, 1e-4f);
}

TEST_F(MeshDeformation, PinnedHandlesFollowTheirVertexAndSwitchOnTheirChain) {
    for (float multiplier : {0.05f, 1.0f}) {  // a 0.0375 dent, then a 0.5 one
        // Built by hand instead of with Make, since the collider, the pinned handle and the
        // multiplier must all be in place before the car wakes.
        car = SceneObject::Create("Car");
        car->SetActive(false);
        panel = SceneObject::Create("Panel", car->transform());
        panel->transform()->SetLocalPosition({0, 0, 2});
        panel->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Plane(2, 2, 20));
        auto* col = panel->AddComponent<MeshCollider>();
        SceneObject* arm = SceneObject::Create("Arm", car->transform());
        SceneObject* handle = SceneObject::Create("Handle", arm->transform());
        // About 0.022 from the centre vertex, with the next ones 0.1 apart, so the nearest vertex
        // is clear and the small offset can be checked afterwards.
        handle->transform()->SetPosition({0.01f, 0.02f, 2});
        auto* chain = handle->AddComponent<ik::FabrikChain>();
        // The length counts links, not bones: one link joins the handle to its parent arm.
        chain->chainLength = 1;
        chain->SetEnabled(false);
        auto* pin = handle->AddComponent<AttachToCollider>();
        damager = car->AddComponent<Damager>();
        damager->damage.damager = car;
        damager->damage.theCollider = col;
        damager->damage.damageMultiplier = multiplier;
        car->SetActive(true);
        Frames(1);
        ASSERT_EQ(damager->damage.colliderAttaches.size(), 1u);
        Snapshot();
        EXPECT_EQ(pin->vertexIndex, VertexAt(*original, {0, 0, 0}));
        EXPECT_EQ(pin->myFabric.get(), chain);

        Hit({0, 0, 2}, 50000, 1500);
        Frames(1);
        if (multiplier < 1) {
            // The dent of 0.75 × 0.05 = 0.0375 is too small to count: the handle stays put and its
            // chain stays off.
            ExpectNear(handle->transform()->position(), {0.01f, 0.02f, 2});
            EXPECT_FALSE(chain->enabled());
        } else {
            // The handle moves by the vertex's 0.5 and keeps its own offset of 0.01 and 0.02, so
            // it is carried along and not snapped onto the vertex.
            ExpectNear(handle->transform()->position(), {0.01f, 0.02f, 1.5f});
            EXPECT_TRUE(chain->enabled());
        }
    }
}

TEST_F(MeshDeformation, NearestVertexWorksInThePlacementsSpace) {
    SceneObject* o = SceneObject::Create("O");
    o->transform()->SetPositionAndRotation({1, 0, 0}, Quaternion::Euler(0, 90, 0));
    const std::vector<Vector3> v{{0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
    // The vertices are local and the query point is in world space. Local z = 0.9 is 0.1 from the
    // vertex at 1 and 1.9 from the one at -1. The repeated vertex makes a tie, which must not
    // change the answer.
    ExpectNear(Damage::NearestVertex(*o->transform(), v, o->transform()->TransformPoint({0, 0, 0.9f})),
               o->transform()->TransformPoint({0, 0, 1}));
    // An empty list gives the placement's own position, not the query point.
    ExpectNear(Damage::NearestVertex(*o->transform(), {}, {5, 5, 5}), {1, 0, 0});
}

namespace {
// Where a hull vertex belongs: its node, three node radii (test nodes: 0.3) toward the upright axis.
Vector3 Inside(const Vector3& node) {
    const Vector3 out(node.x, 0, node.z);
    // Node (0.8, 1.0, 1.6) is 1.79 from the axis and ends up at about (0.67, 1.0, 1.33). A node
    // closer than 0.3 lands on the axis at its own height, as a full step would carry it across to
    // the other side.
    return out.magnitude() > 0.3f ? node - out.normalized() * 0.3f : Vector3(0, node.y, 0);
}
} // namespace

// The hull: a box around a car's eight corner nodes.
class CollisionHull : public SoftbodyFixture {
protected:
    TestCar MakeHullCar(DynamicMesh*& hull) {
        std::vector<Vector3> corners;
        // Bit 0 of i picks the side, bit 1 the height and bit 2 the end, so node 7 is (0.8, 1.0,
        // 2.0), the one the tests push.
        for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.8f : -0.8f, i & 2 ? 1.0f : 0.3f, i & 4 ? 2.0f : -2.0f});
        return MakeTestCar(corners, {}, {.kinematicNodes = true, .beforeWake = [&](TestCar& c) {
                                             SceneObject* h = SceneObject::Create("Hull", c.body->transform());
                                             h->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box({1.7f, 0.8f, 4.1f}));
                                             // The nodes' container sits 0.36 below the body's
                                             // origin, hence the subtraction. In node space the
                                             // box spans y 0.25 to 1.05 and its corners lie 0.05
                                             // outside the nodes on each axis, so the nearest node
                                             // of a corner is never in doubt.
                                             h->transform()->SetLocalPosition({0, 0.65f - 0.36f, 0});
                                             h->AddComponent<MeshCollider>()->SetConvex(true);
                                             hull = h->AddComponent<DynamicMesh>();
                                             hull->sphereParent = c.container->transform();
                                         }});
    }
};

TEST_F(CollisionHull, EachHullVertexRidesOnItsNearestNode) {
    DynamicMesh* hull = nullptr;
    TestCar car = MakeHullCar(hull);
    Frames(1);
    EXPECT_EQ(hull->ppj.size(), 8u);
    // The hull has moved itself to the container's origin, so its vertices and the nodes' local
    // positions can be compared without conversion.
    EXPECT_EQ(hull->transform()->localPosition(), Vector3(0, -0.36f, 0));
    // One node per mesh vertex, and vertices at the same corner may share a node. The sizes must
    // agree before the loop indexes both.
    ASSERT_EQ(hull->coords.size(), static_cast<std::size_t>(hull->mesh->vertexCount()));
    for (std::size_t k = 0; k < hull->coords.size(); ++k) {
        ASSERT_NE(hull->coords[k].get(), nullptr);
        ExpectNear(hull->mesh->vertices()[k], Inside(hull->coords[k]->localPosition()));
    }
    // Its own nodes do not touch it.
    EXPECT_TRUE(Physics::GetIgnoreCollision(hull->mc.get(), car.nodes[0]->GetComponent<SphereCollider>()));
    // Contact with the nodes is switched off pair by pair, so the hull can remain a solid collider
    // for other objects.
    EXPECT_FALSE(hull->mc->isTrigger());

    // A pushed node: the hull follows.
    Transform& front = car.T(7);
    front.SetLocalPosition(front.localPosition() + Vector3(0, 0, -0.4f));
    Frames(1);
    for (std::size_t k = 0; k < hull->coords.size(); ++k)
        if (hull->coords[k].get() == &front) ExpectNear(hull->mesh->vertices()[k], Inside({0.8f, 1.0f, 1.6f}));
    // The collider has to receive the moved vertices too, not just the mesh.
    ExpectNear(hull->mc->sharedMesh()->vertices[0], hull->mesh->vertices()[0]);
}

TEST_F(CollisionHull, ARestingCarKeepsItsLastHullUntilItsSolverWakes) {
    DynamicMesh* hull = nullptr;
    TestCar car = MakeHullCar(hull);
    Frames(60);
    // After 60 frames the solver has gone to sleep, so this count is the baseline for the rest of
    // the test.
    const auto settled = hull->rebuilds();
    Frames(30);
    EXPECT_EQ(hull->rebuilds(), settled);
    // A 0.2 move is large enough to need a new hull, but while the solver sleeps it is not picked
    // up.
    car.T(7).SetLocalPosition(car.T(7).localPosition() + Vector3(0, 0, -0.2f));
    Frames(3);
    EXPECT_EQ(hull->rebuilds(), settled);
    car.solver->WakeMeUp();
    Frames(3);
    EXPECT_EQ(hull->rebuilds(), settled + 1);  // once for the changed shape, not every frame
    car.T(7).SetLocalPosition(car.T(7).localPosition() + Vector3(0, 0, -0.005f));
    Frames(1);
    EXPECT_EQ(hull->rebuilds(), settled + 1);  // under a centimetre: kept
}

TEST_F(CollisionHull, WithoutAnAuthoredShapeTheHullIsTheNodes) {
    TestCar car = MakeTestCar({{0, 0.3f, 1}, {0.7f, 0.3f, -1}, {-0.7f, 0.3f, -1}, {0, 1.1f, 0}}, {},
                              {.kinematicNodes = true, .beforeWake = [](TestCar& c) {
                                   SceneObject* h = SceneObject::Create("Hull", c.body->transform());
                                   h->AddComponent<MeshCollider>()->SetConvex(true);
                                   h->AddComponent<DynamicMesh>()->sphereParent = c.container->transform();
                               }});
    Frames(1);
    // With no mesh filter on the object, the hull takes its vertices straight from the nodes.
    auto* hull = car.body->GetComponentInChildren<DynamicMesh>();
    ASSERT_EQ(hull->mesh->vertexCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(hull->coords[static_cast<std::size_t>(k)].get(), &car.T(k));
        // Vertex k belongs to node k, so node order is kept. Node 3 stands on the upright axis and
        // covers the case in which Inside returns a point on the axis.
        ExpectNear(hull->mesh->vertices()[static_cast<std::size_t>(k)], Inside(car.T(k).localPosition()));
    }
}

TEST_F(CollisionHull, NoHullOnGridMap1) {
    SceneManager::RegisterSceneBuilder("GridMap1", [](Scene&) {});
    SceneManager::LoadScene("GridMap1");
    Frames(1);
    // The hull checks the active scene's name as it is added, so the load must be complete before
    // the object is created.
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "GridMap1");
    SceneObject* h = SceneObject::Create("Hull");
    h->AddComponent<DynamicMesh>();
    EXPECT_FALSE(h->activeSelf());
    // Scene builders are registered globally, so they are cleared for the tests that follow.
    SceneManager::ClearSceneBuilders();
}

TEST(TriangulatorTest, ClipsEarsOfConvexAndConcaveOutlinesInTheirWinding) {
    auto area = [](const std::vector<Vector2>& p, const std::vector<int>& tris) {
        float a = 0;
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            const Vector2 &x = p[tris[i]], &y = p[tris[i + 1]], &z = p[tris[i + 2]];
            // Half the cross product is the signed area, positive for counter-clockwise triangles.
            // A flipped triangle subtracts, and one that covers ground outside the outline changes
            // the sum, so a single number checks both winding and coverage.
            a += ((y.x - x.x) * (z.y - x.y) - (y.y - x.y) * (z.x - x.x)) / 2;
        }
        return a;
    };
    const std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(Triangulator::Triangulate(square).size(), 6u);
    EXPECT_NEAR(area(square, Triangulator::Triangulate(square)), 1, 1e-5f);
    // An L (area 3), clockwise: four triangles wound clockwise too.
    const std::vector<Vector2> ell{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    const std::vector<int> tris = Triangulator::Triangulate(ell);
    // An outline of n points gives n - 2 triangles: six points make four, or 12 indices. The
    // inward corner at (1, 1) is no ear and must not be clipped as one.
    EXPECT_EQ(tris.size(), 12u);
    EXPECT_NEAR(area(ell, tris), -3, 1e-5f);
    // Two points enclose nothing, so the result is an empty list.
    EXPECT_TRUE(Triangulator::Triangulate({{0, 0}, {1, 0}}).empty());
}

TEST_F(CollisionHull, TheFlatAuthoringMeshComesFromTheNodeOutline) {
    SceneObject* o = SceneObject::Create("Hull");
    auto* hull = o->AddComponent<DynamicMesh>();
    // The outline is read from this field, so no car is needed. All points have z = 5 to show that
    // the flat mesh drops the depth and puts them at z = 0.
    hull->vertices = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    auto flat = hull->BuildFlatMesh();
    EXPECT_EQ(flat->vertexCount(), 4);
    EXPECT_EQ(flat->triangleCount(), 2);
    EXPECT_EQ(flat->vertices()[2], Vector3(1, 1, 0));
}
