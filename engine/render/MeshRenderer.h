#pragma once
#include "engine/render/Renderer.h"

namespace engine {

// Draws the mesh of the MeshFilter on the same object, submesh i with material slot i.
class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)
public:
    Bounds bounds() const override;
    const Mesh* meshToDraw() override;
};

} // namespace engine
