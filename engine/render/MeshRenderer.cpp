/*
 * Finds the MeshFilter on the same object at each call and reads its sharedMesh, never GetMesh, so
 * drawing makes no copy; without a mesh, bounds uses the base class and meshToDraw gives null.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/MeshFilter.h"

namespace engine {

ENGINE_REGISTER(MeshRenderer) {}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* f = gameObject()->GetComponent<MeshFilter>();
    if (!f || !f->sharedMesh()) return Renderer::bounds();
    return TransformBounds(f->sharedMesh()->bounds(), transform()->localToWorldMatrix());
}

const Mesh* MeshRenderer::meshToDraw() {
    const MeshFilter* f = gameObject()->GetComponent<MeshFilter>();
    return f ? f->sharedMesh().get() : nullptr;
}

} // namespace engine
