/*
 * Checks mesh data and its hand-over to filters and colliders: refused input, version counters,
 * submeshes, copying on demand and the winding of the built-in shapes. Writes to a mesh are
 * validated against its vertex count, and the counters let users of a mesh notice a change. A mesh
 * filter shares its mesh until its own is asked for, and a collider holds collision data converted
 * from a render mesh.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// A unit quad in the xy plane facing -z (towards a camera looking along +z).
Mesh Quad() {
    // The corners run up the left side and down the right one, and both triangles share the
    // diagonal from 0 to 2. No normals or UVs are set, which the tests for refused and dropped
    // attributes rely on.
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}
} // namespace

TEST(MeshTest, NormalsFaceTheSideTheTrianglesAreClockwiseFrom) {
    Mesh m = Quad();
    m.RecalculateNormals();
    ASSERT_EQ(m.normals().size(), 4u);
    // For the first triangle the edges are (0,1,0) and (1,1,0), and their cross product is
    // (0,0,-1).
    for (const Vector3& n : m.normals()) EXPECT_NEAR(n.z, -1.0f, 1e-6f);
    EXPECT_EQ(m.bounds().center, Vector3(0.5f, 0.5f, 0));
    // Extents are half the size: the quad is 1 wide and 1 high, hence 0.5 each.
    EXPECT_EQ(m.bounds().extents, Vector3(0.5f, 0.5f, 0));
}

TEST(MeshTest, BadIndicesAndCountsAreRefusedAndLogged) {
    LogCapture log;
    Mesh m = Quad();
    const auto before = m.indexVersion();
    // Four vertices allow indices 0 to 3, so 4 is out of range; the next call fails because two
    // indices make no whole triangle. Both must leave the old indices and their version as they
    // were.
    EXPECT_FALSE(m.SetTriangles({0, 1, 4}, 0));
    EXPECT_FALSE(m.SetTriangles({0, 1}, 0));
    EXPECT_EQ(m.indexVersion(), before);
    EXPECT_EQ(m.GetTriangles(0).size(), 6u);
    m.SetNormals({{0, 0, 1}});
    EXPECT_TRUE(m.normals().empty());
    // One error for each refusal: the bad index, the incomplete triangle, and a single normal for
    // four vertices.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST(MeshTest, WritesBumpVersionsAndDropMismatchedAttributes) {
    Mesh m = Quad();
    m.SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const auto v = m.vertexVersion(), i = m.indexVersion();
    auto verts = m.vertices();
    verts[0].z = -0.1f;
    m.SetVertices(verts);
    EXPECT_GT(m.vertexVersion(), v);
    // Moving vertices leaves the index version alone, so the two kinds of change can be told
    // apart.
    EXPECT_EQ(m.indexVersion(), i);
    EXPECT_EQ(m.uv().size(), 4u) << "same count keeps the UVs";
    // One vertex no longer matches four UVs, so they are dropped.
    m.SetVertices(std::vector<Vector3>{{0, 0, 0}});
    EXPECT_TRUE(m.uv().empty());
    // Asking for a submesh that does not exist gives an empty list.
    EXPECT_EQ(m.GetTriangles(5).size(), 0u);
}

TEST(MeshTest, SubmeshesKeepTheirOwnIndices) {
    Mesh m = Quad();
    // Writing to submesh 1 raises the count to two. The totals then cover both: 2 + 1 = 3
    // triangles, or 9 indices.
    ASSERT_TRUE(m.SetTriangles({0, 2, 3}, 1));
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.triangleCount(), 3);
    EXPECT_EQ(m.triangles().size(), 9u);
    // Lowering the count discards the indices of the submeshes beyond it, which leaves the quad's
    // two triangles.
    m.SetSubMeshCount(1);
    EXPECT_EQ(m.triangleCount(), 2);
}

class MeshFilterTest : public EngineFixture {};

TEST_F(MeshFilterTest, OwnMeshIsACopySoASharedMeshNeverChanges) {
    auto shared = std::make_shared<Mesh>(Quad());
    SceneObject* a = SceneObject::Create("a");
    auto* f = a->AddComponent<MeshFilter>();
    f->SetSharedMesh(shared);
    SceneObject* copy = SceneObject::Instantiate(*a);
    auto* g = copy->GetComponent<MeshFilter>();
    EXPECT_EQ(g->sharedMesh(), shared) << "a copied object shares the mesh until it asks for its own";

    const auto& own = f->GetMesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(f->GetMesh(), own);
    auto verts = own->vertices();
    verts[1] = {5, 5, 5};
    own->SetVertices(verts);
    EXPECT_EQ(shared->vertices()[1], Vector3(0, 1, 0));
    // The copied object gets a mesh of its own too, separate from the one made for the first
    // filter.
    EXPECT_NE(g->GetMesh(), own);
}

TEST_F(MeshFilterTest, AMeshColliderTakesARenderMeshWithAllItsSubmeshes) {
    Mesh m = Quad();
    ASSERT_TRUE(m.SetTriangles({0, 2, 1}, 1));
    SceneObject* o = SceneObject::Create("Hull");
    auto* mc = o->AddComponent<MeshCollider>();
    mc->SetMesh(m.ToCollisionMesh());
    ASSERT_TRUE(mc->sharedMesh());
    EXPECT_EQ(mc->sharedMesh()->vertices, m.vertices());
    // Submeshes are joined in order, six indices and then three, all referring to the same vertex
    // list.
    EXPECT_EQ(mc->sharedMesh()->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 2, 1}));
    const unsigned before = mc->meshVersion();
    // A mesh someone still holds stays as it was when the collider takes the next one.
    const std::shared_ptr<const CollisionMesh> held = mc->sharedMesh();
    CollisionMesh box{{{9, 9, 9}}, {7}};  // filled over: old contents go
    MeshPrimitives::Box()->ToCollisionMesh(box);
    EXPECT_EQ(box.vertices, MeshPrimitives::Box()->vertices());
    mc->SetMesh(box);
    EXPECT_GT(mc->meshVersion(), before);
    // A box has 6 faces with 4 vertices each, since corners are not shared between faces with
    // different normals.
    EXPECT_EQ(mc->sharedMesh()->vertices.size(), 24u);
    // The collider may not overwrite a mesh in place while someone else holds it.
    EXPECT_EQ(held->vertices, m.vertices());
    EXPECT_EQ(held->triangles.size(), 9u);
    // Set again: the collider's own copy changes, its version moves on.
    const unsigned again = mc->meshVersion();
    mc->SetMesh(m.ToCollisionMesh());
    EXPECT_EQ(mc->sharedMesh()->triangles, held->triangles);
    EXPECT_GT(mc->meshVersion(), again);
}

TEST(MeshPrimitivesTest, EveryPrimitiveFacesOutwardsWithMatchingNormalsAndBounds) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        // The expected size of the bounds, not the arguments of the shape: a sphere of radius 0.5
        // measures 1 on each axis.
        Vector3 size;
    };
    const Case cases[] = {
        {"box", MeshPrimitives::Box({2, 1, 3}), {2, 1, 3}},
        {"sphere", MeshPrimitives::Sphere(0.5f, 12, 8), {1, 1, 1}},
        {"cylinder", MeshPrimitives::Cylinder(0.5f, 2, 12), {1, 2, 1}},
        {"plane", MeshPrimitives::Plane(4, 2, 3), {4, 0, 2}},
        {"rounded box", MeshPrimitives::RoundedBox({2, 1, 3}, 0.3f, 3), {2, 1, 3}},
        {"quad", MeshPrimitives::Quad(2, 1), {2, 1, 0}},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        ASSERT_EQ(m.normals().size(), m.vertices().size()) << c.name;
        ASSERT_EQ(m.uv().size(), m.vertices().size()) << c.name;
        // Each triangle's front (from its winding) agrees with its vertices' normals.
        const auto t = m.triangles();
        const auto& v = m.vertices();
        const auto& n = m.normals();
        int wrong = 0;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // The cross product of two edges points to the side from which the triangle is
            // clockwise, the same rule as in the quad test.
            const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            // Triangles that collapse to a point or line have no usable direction. The limit
            // applies to the squared length, so it means a length of about 1e-6.
            if (face.sqrMagnitude() < 1e-12f) continue;  // the poles of a sphere
            // The comparison adds 1 for each triangle facing against the sum of its corner
            // normals. Summing them allows for curved shapes, where no single corner normal
            // matches the flat face.
            wrong += Vector3::Dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0;
        }
        EXPECT_EQ(wrong, 0) << c.name << ": triangles wound against the normals";
        EXPECT_NEAR((m.bounds().size() - c.size).magnitude(), 0, 1e-3f) << c.name;
    }
}
