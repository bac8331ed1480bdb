/*
 * Deforms a mesh by its bones on the CPU and hands the result to drawing, baking and world-space
 * queries. Skin() is the shared first step: it computes the pose in the renderer's own frame and
 * does nothing while that pose is unchanged. World vertices and the drawable mesh are caches built
 * from it, and skinCount_ tells them when a new pose exists. Moving the whole object therefore
 * changes a matrix, not the vertices that are drawn.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <cmath>

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(SkinnedMeshRenderer) {
    t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
    t.Field("bones", &SkinnedMeshRenderer::bones);
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
    t.Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

namespace {
// Sum of a few 3x4 matrices, weighted (rows 0..2 of column-major 4x4 matrices).
inline void AddWeighted(float* acc, const Matrix4x4& m, float w) {
    for (int c = 0; c < 4; ++c) {
        acc[c * 3 + 0] += m.m[c * 4 + 0] * w;
        acc[c * 3 + 1] += m.m[c * 4 + 1] * w;
        acc[c * 3 + 2] += m.m[c * 4 + 2] * w;
    }
}

// Pose key: changes whenever the renderer, its root bone or any bone moved.
std::uint64_t PoseKey(const Transform* self, const std::vector<Ref<Transform>>& bones) {
    // Arithmetic wraps modulo 2^64 on purpose. Multiplying between bones makes their order count;
    // the address catches a bone replaced by another, and the +1 keeps an unmoved bone from adding
    // the same count as a null one.
    std::uint64_t key = self->changeCount() * 1469598103934665603ull;
    for (const auto& b : bones) {
        const Transform* t = b.get();
        key = key * 1099511628211ull + (t ? t->changeCount() + 1 : 0) + reinterpret_cast<std::uintptr_t>(t);
    }
    return key;
}
// The same bone placements but for rounding: moving the whole object recomputes them from other
// world matrices, which changes their last bits, more so far from the origin (`reach`, m).
bool SamePose(const std::vector<Matrix4x4>& a, const std::vector<Matrix4x4>& b, float reach) {
    if (a.size() != b.size()) return false;
    // Elements 12 and up are the translation column and get the looser limit. At 1000 m from the
    // origin it is about 0.002, while the rotation and scale elements stay at 0.00001.
    const float axis = 1e-5f, offset = 1e-5f + 2e-6f * reach;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 16; ++k)
            if (std::fabs(a[i].m[k] - b[i].m[k]) > (k >= 12 ? offset : axis)) return false;
    return true;
}
} // namespace

void SkinnedMeshRenderer::Skin() {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh) return;
    const std::uint64_t key = PoseKey(transform(), bones);
    // Cheap first test: nothing has moved, so not even the bone matrices are computed.
    if (mesh == skinnedMesh_ && mesh->vertexVersion() == skinnedMeshVersion_ && static_cast<std::int64_t>(key) == skinnedFrame_)
        return;
    skinnedFrame_ = static_cast<std::int64_t>(key);

    // Bones in this renderer's own frame: a renderer carried along with its bones (a car driving)
    // keeps its pose and is not skinned again.
    const Matrix4x4 toSelf = transform()->worldToLocalMatrix();
    const auto& binds = mesh->bindposes();
    relative_.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Transform* b = bones[i].get();
        relative_[i] = (b && i < binds.size()) ? toSelf * b->localToWorldMatrix() : Matrix4x4::identity();
    }
    // Compared with the placements last skinned, not last checked, so slow drift adds up until it
    // passes the limit and triggers a new skin.
    if (mesh == skinnedMesh_ && mesh->vertexVersion() == skinnedMeshVersion_ &&
        SamePose(relative_, bonePlacements_, transform()->position().magnitude()))
        return;
    // The swap keeps both buffers allocated for the next call.
    bonePlacements_.swap(relative_);
    boneMatrices_.resize(bones.size());
    // The bind pose takes a vertex from mesh space to bone space and the placement brings it into
    // the renderer's frame. A missing bone, or one without a bind pose, leaves its vertices where
    // the mesh has them.
    for (std::size_t i = 0; i < bones.size(); ++i)
        boneMatrices_[i] = (bones[i].get() && i < binds.size()) ? bonePlacements_[i] * binds[i] : Matrix4x4::identity();
    skinnedMesh_ = mesh;
    skinnedMeshVersion_ = mesh->vertexVersion();
    ++skinCount_;

    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& w = mesh->boneWeights();
    const std::size_t count = v.size();
    localVertices_.resize(count);
    // Normals that don't match the vertex count are dropped; an empty list then means "no normals"
    // in the steps below.
    localNormals_.resize(n.size() == count ? count : 0);
    const int boneCount = static_cast<int>(boneMatrices_.size());
    const Matrix4x4 identity = Matrix4x4::identity();
    auto boneOr = [&](int index) -> const Matrix4x4& { return index >= 0 && index < boneCount ? boneMatrices_[index] : identity; };

    for (std::size_t i = 0; i < count; ++i) {
        float m[12] = {0};
        if (w.size() == count) {
            const BoneWeight& bw = w[i];
            // Dividing by the sum makes the weights total 1: 0.5 and 0.3 become 0.625 and 0.375.
            // Otherwise the blended matrix would be scaled down and pull the vertex towards the
            // origin.
            float sum = bw.weight0 + bw.weight1 + bw.weight2 + bw.weight3;
            if (sum > 1e-6f) {
                const float inv = 1.0f / sum;
                if (bw.weight0 > 0) AddWeighted(m, boneOr(bw.boneIndex0), bw.weight0 * inv);
                if (bw.weight1 > 0) AddWeighted(m, boneOr(bw.boneIndex1), bw.weight1 * inv);
                if (bw.weight2 > 0) AddWeighted(m, boneOr(bw.boneIndex2), bw.weight2 * inv);
                if (bw.weight3 > 0) AddWeighted(m, boneOr(bw.boneIndex3), bw.weight3 * inv);
            } else {
                AddWeighted(m, identity, 1.0f);
            }
        } else {
            AddWeighted(m, identity, 1.0f);
        }
        const Vector3& p = v[i];
        // The blended matrix has three floats per column, so m[9] to m[11] are the translation.
        // Normals leave it out and are normalized again because blending can shorten them.
        localVertices_[i] = {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                             m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
        if (!localNormals_.empty()) {
            const Vector3& q = n[i];
            localNormals_[i] = Vector3(m[0] * q.x + m[3] * q.y + m[6] * q.z, m[1] * q.x + m[4] * q.y + m[7] * q.z,
                                       m[2] * q.x + m[5] * q.y + m[8] * q.z)
                                   .normalized();
        }
    }

    // Box of the pose in this renderer's frame, so it follows the object until the next skin.
    if (count == 0) {
        skinnedLocalBounds_ = Bounds{};
        return;
    }
    // Starts from a real vertex, so the box doesn't take in the origin by accident.
    Vector3 lo = localVertices_[0], hi = lo;
    for (const Vector3& p : localVertices_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    skinnedLocalBounds_ = Bounds::FromMinMax(lo, hi);
}

void SkinnedMeshRenderer::UpdateWorld() {
    Skin();
    // Changes with a new pose or a move of the renderer, the two things that make the world copies
    // stale.
    const std::uint64_t stamp = static_cast<std::uint64_t>(skinCount_) * 1099511628211ull + transform()->changeCount();
    if (stamp == worldStamp_ && worldVertices_.size() == localVertices_.size()) return;
    worldStamp_ = stamp;
    const Matrix4x4& toWorld = transform()->localToWorldMatrix();
    worldVertices_.resize(localVertices_.size());
    for (std::size_t i = 0; i < localVertices_.size(); ++i) worldVertices_[i] = toWorld.MultiplyPoint3x4(localVertices_[i]);
    worldNormals_.resize(localNormals_.size());
    for (std::size_t i = 0; i < localNormals_.size(); ++i) worldNormals_[i] = toWorld.MultiplyVector(localNormals_[i]).normalized();
}

// The reference is to a reused buffer: a later call overwrites its contents once the pose or the
// object has changed.
const std::vector<Vector3>& SkinnedMeshRenderer::SkinnedWorldVertices() {
    UpdateWorld();
    return worldVertices_;
}

const std::vector<Vector3>& SkinnedMeshRenderer::SkinnedWorldNormals() {
    UpdateWorld();
    return worldNormals_;
}

// Writes the pose in the renderer's local frame. Without a shared mesh `out` is left as it was.
// `out` must not be the shared mesh itself, because it is cleared before UVs, colours and
// triangles are copied from the source.
void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh) return;
    Skin();
    out.Clear();
    out.SetVertices(localVertices_);
    out.SetNormals(localNormals_);
    out.SetUVs(mesh->uv());
    out.SetColors(mesh->colors());
    out.SetSubMeshCount(mesh->subMeshCount());
    for (int s = 0; s < mesh->subMeshCount(); ++s) out.SetTriangles(mesh->GetTriangles(s), s, false);
    out.RecalculateBounds();
}

// Being const, this can't skin. Until a first pose exists for the current mesh, it places the
// mesh's own box by the root bone, or by the renderer when there is none.
Bounds SkinnedMeshRenderer::bounds() const {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh) return Renderer::bounds();
    if (skinnedMesh_ == mesh && !localVertices_.empty()) {
        // The last computed pose, carried along by the renderer's moves since.
        return TransformBounds(skinnedLocalBounds_, transform()->localToWorldMatrix());
    }
    const Transform* root = rootBone.get() ? rootBone.get() : transform();
    return TransformBounds(mesh->bounds(), root->localToWorldMatrix());
}

const Mesh* SkinnedMeshRenderer::meshToDraw() {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh) return nullptr;
    // Without weights there is nothing to deform, so the shared mesh is drawn directly and no copy
    // is made.
    if (mesh->boneWeights().empty()) return mesh;
    Skin();
    if (!drawMesh_) {
        drawMesh_ = std::make_shared<Mesh>();
        drawMesh_->MarkDynamic();
        drawMesh_->SetName(mesh->name() + " (Skinned)");
    }
    // A different source, changed indices or another vertex count needs the full rebuild; UVs,
    // colours and triangles are copied just here. A new pose alone replaces positions and normals.
    if (drawSource_ != mesh || drawSourceIndexVersion_ != mesh->indexVersion() ||
        drawMesh_->vertexCount() != mesh->vertexCount()) {
        drawSource_ = mesh;
        drawSourceIndexVersion_ = mesh->indexVersion();
        drawMesh_->Clear();
        drawMesh_->SetVertices(localVertices_);
        drawMesh_->SetUVs(mesh->uv());
        drawMesh_->SetColors(mesh->colors());
        drawMesh_->SetSubMeshCount(mesh->subMeshCount());
        for (int s = 0; s < mesh->subMeshCount(); ++s) drawMesh_->SetTriangles(mesh->GetTriangles(s), s, false);
        drawMesh_->SetNormals(localNormals_);
        drawnSkin_ = skinCount_;
    } else if (drawnSkin_ != skinCount_) {
        // Uploaded again only when the pose changed, not when the object moved.
        drawMesh_->SetVertices(localVertices_);
        drawMesh_->SetNormals(localNormals_);
        drawnSkin_ = skinCount_;
    }
    return drawMesh_.get();
}

// Both meshes that meshToDraw can return have their vertices in the renderer's local frame, so
// this matrix fits either one.
Matrix4x4 SkinnedMeshRenderer::drawMatrix() const { return transform()->localToWorldMatrix(); }

} // namespace engine
