/*
 * Builds a small strip skinned to two bones and checks where its vertices land. MakeRig creates
 * the body, bones, mesh and bind poses anew, and the tests then move the body or a bone and read
 * the result back, body-local through BakeMesh and in world space through SkinnedWorldVertices.
 * Both reads draw on the same computed pose, and skinCount shows whether a read skinned again or
 * reused it.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// A strip of four vertices along x: the first two on bone 0, the last two on bone 1, the middle
// pair shared half and half.
struct Rig {
    SceneObject* body;
    Transform* bone0;
    Transform* bone1;
    SkinnedMeshRenderer* smr;
};

Rig MakeRig() {
    Rig r;
    r.body = SceneObject::Create("Body");
    r.body->transform()->SetPosition({0, 1, 0});
    // Both bones are children of the body, so moving the body carries them along and leaves their
    // pose relative to it unchanged.
    r.bone0 = SceneObject::Create("Bone0", r.body->transform())->transform();
    r.bone1 = SceneObject::Create("Bone1", r.body->transform())->transform();
    // Bone1 sits at vertex 2, which makes that point the pivot when it turns. It has to be placed
    // before the bind poses are taken below.
    r.bone1->SetLocalPosition({2, 0, 0});
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2, 1, 3, 2});
    BoneWeight a, b, mid;
    a.boneIndex0 = 0;
    a.weight0 = 1;
    b.boneIndex0 = 1;
    b.weight0 = 1;
    mid.boneIndex0 = 0;
    mid.weight0 = 0.5f;
    mid.boneIndex1 = 1;
    mid.weight1 = 0.5f;
    // Vertex 0 follows bone 0, vertex 1 is split evenly, and vertices 2 and 3 follow bone 1. The
    // weights of a vertex add up to 1.
    mesh->SetBoneWeights({a, mid, b, b});
    // Bind poses: bone space from mesh space at bind time.
    mesh->SetBindposes({r.bone0->worldToLocalMatrix() * r.body->transform()->localToWorldMatrix(),
                        r.bone1->worldToLocalMatrix() * r.body->transform()->localToWorldMatrix()});
    r.smr = r.body->AddComponent<SkinnedMeshRenderer>();
    r.smr->sharedMesh = mesh;
    // The order must match the bind poses and the bone indices in the weights: index 0 is bone0,
    // index 1 is bone1.
    r.smr->bones = {Ref<Transform>(r.bone0), Ref<Transform>(r.bone1)};
    return r;
}
} // namespace

class SkinnedMeshRendererTest : public EngineFixture {};

TEST_F(SkinnedMeshRendererTest, BindPoseReproducesTheMeshAndBonesBendIt) {
    Rig r = MakeRig();
    Mesh baked;
    r.smr->BakeMesh(baked);
    ASSERT_EQ(baked.vertexCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((baked.vertices()[i] - r.smr->sharedMesh->vertices()[i]).magnitude(), 0, 1e-5f);
    EXPECT_EQ(baked.GetTriangles(0), r.smr->sharedMesh->GetTriangles(0));

    r.bone1->SetLocalPosition({2, 0.5f, 0});  // lift the far end
    r.smr->BakeMesh(baked);
    EXPECT_NEAR(baked.vertices()[0].y, 0.0f, 1e-5f);
    // 0.5 * 0 from bone 0 plus 0.5 * 0.5 from bone 1.
    EXPECT_NEAR(baked.vertices()[1].y, 0.25f, 1e-5f) << "half on each bone";
    EXPECT_NEAR(baked.vertices()[3].y, 0.5f, 1e-5f);
    // World space adds the body's height of 1 to the local 0.5.
    EXPECT_NEAR(r.smr->SkinnedWorldVertices()[3].y, 1.5f, 1e-5f);

    r.bone1->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // turn the far end up
    r.smr->BakeMesh(baked);
    // Vertex 3 lies (1, 0, 0) from bone1. The quarter turn makes that (0, 1, 0), and with the bone
    // at (2, 0.5, 0) the vertex lands at (2, 1.5, 0). The normal turns the same way, from +y to
    // -x.
    EXPECT_NEAR(baked.vertices()[3].x, 2.0f, 1e-4f);
    EXPECT_NEAR(baked.vertices()[3].y, 1.5f, 1e-4f);
    EXPECT_NEAR(baked.normals()[3].x, -1.0f, 1e-4f);
}

TEST_F(SkinnedMeshRendererTest, PoseIsComputedOncePerChangeAndMissingBonesStayAtBind) {
    Rig r = MakeRig();
    r.smr->SkinnedWorldVertices();
    // Taken after a first read, so the count already includes the initial skin.
    const auto n = r.smr->skinCount();
    r.smr->SkinnedWorldVertices();
    Mesh baked;
    r.smr->BakeMesh(baked);
    EXPECT_EQ(r.smr->skinCount(), n) << "nothing moved: no second skin";
    // Moving the body with its bones keeps the pose: drawn through the body's placement.
    r.body->transform()->SetPositionAndRotation({5, 2, 0}, Quaternion::Euler(0, 90, 0));
    // The 90 degree turn about y takes (3, 0, 0) to (0, 0, -3), and the position adds (5, 2, 0).
    EXPECT_NEAR((r.smr->SkinnedWorldVertices()[3] - Vector3(5, 2, -3)).magnitude(), 0, 1e-5f);
    EXPECT_EQ(r.smr->skinCount(), n) << "carried along, not skinned again";
    EXPECT_EQ(r.smr->drawMatrix(), r.body->transform()->localToWorldMatrix());
    EXPECT_NEAR((r.smr->meshToDraw()->vertices()[3] - Vector3(3, 0, 0)).magnitude(), 0, 1e-5f);
    // A bone moving within the body skins again.
    r.bone1->SetLocalPosition({2, 0.5f, 0});
    EXPECT_NEAR((r.smr->SkinnedWorldVertices()[3] - Vector3(5, 2.5f, -3)).magnitude(), 0, 1e-5f);
    EXPECT_EQ(r.smr->skinCount(), n + 1);
    EXPECT_NEAR((r.smr->meshToDraw()->vertices()[3] - Vector3(3, 0.5f, 0)).magnitude(), 0, 1e-5f);

    // The bone was last lifted by 0.5, yet vertex 3 goes back to its bind place at y = 0. r.bone1
    // must not be used from here on.
    SceneObject::DestroyImmediate(r.bone1->gameObject());
    r.smr->BakeMesh(baked);
    EXPECT_NEAR((baked.vertices()[3] - Vector3(3, 0, 0)).magnitude(), 0, 1e-5f);
}
