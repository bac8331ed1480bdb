#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a mesh bent by bones, skinned on the CPU: each vertex follows up to four bones by its
// weights, through the mesh's bind poses. The pose is skinned in the renderer's own frame, only
// when a bone moved relative to the renderer (a renderer moving along with its bones is drawn
// through its placement, not skinned again), at most once per frame (when drawn or baked), and
// can be baked into a plain mesh. A mesh without bone weights, or with
// fewer bones than it names, draws its missing bones at their bind placement.
class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    // Registered fields.
    std::shared_ptr<Mesh> sharedMesh;
    // Bone i moves the vertices whose weights name index i; bind pose i belongs to it.
    std::vector<Ref<Transform>> bones;
    // Placement the culling box follows (the renderer's own when empty).
    Ref<Transform> rootBone;
    // Skin even when no camera saw the renderer in the last frame.
    bool updateWhenOffscreen = false;

    // Writes the current skinned pose into `out`: vertices and normals in this renderer's
    // local space (so a MeshRenderer on the same object shows the same pose), plus the UVs,
    // colours, submeshes and bounds of the shared mesh. Nothing happens without a shared mesh.
    void BakeMesh(Mesh& out);

    // World-space skinned vertices and normals of this frame (skins when not yet done this frame).
    const std::vector<Vector3>& SkinnedWorldVertices();
    const std::vector<Vector3>& SkinnedWorldNormals();

    Bounds bounds() const override;
    const Mesh* meshToDraw() override;
    Matrix4x4 drawMatrix() const override;

    // How many times the pose was computed (tests, benchmarks).
    std::int64_t skinCount() const { return skinCount_; }

private:
    void Skin();
    void UpdateWorld();

    std::vector<Matrix4x4> bonePlacements_;  // bones in this renderer's frame, at the last skin
    std::vector<Matrix4x4> relative_;        // scratch: the same, now
    std::vector<Matrix4x4> boneMatrices_;    // bone placements times bind poses, of the last skin
    std::vector<Vector3> localVertices_;   // the pose in this renderer's frame
    std::vector<Vector3> localNormals_;
    std::vector<Vector3> worldVertices_;   // the pose in the world, made on request
    std::vector<Vector3> worldNormals_;
    std::uint64_t worldStamp_ = 0;
    std::int64_t drawnSkin_ = -1;
    Bounds skinnedLocalBounds_{};
    std::shared_ptr<Mesh> drawMesh_;  // the skinned pose in world space, as the renderer draws it
    const Mesh* drawSource_ = nullptr;
    std::uint64_t drawSourceIndexVersion_ = 0;
    std::int64_t skinnedFrame_ = -1;
    std::uint64_t skinnedMeshVersion_ = 0;
    const Mesh* skinnedMesh_ = nullptr;
    std::int64_t skinCount_ = 0;
};

} // namespace engine
