#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh a MeshRenderer (or a mesh collider helper) on the same object uses.
// `sharedMesh` may be shared by many objects; `mesh()` gives this filter its own copy on first
// use, so writing its vertices never changes another object.
class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter, Component)
public:
    // The mesh as assigned (possibly shared); may be null.
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> m);
    // This filter's own mesh: the first call replaces a shared mesh by a copy (null stays null).
    const std::shared_ptr<Mesh>& GetMesh();
    // Assigns a mesh as this filter's own (no copy is made later).
    void SetMesh(std::shared_ptr<Mesh> m);

    // Registered field: the mesh asset ("Meshes/Wheel").
    std::shared_ptr<Mesh> mesh;

private:
    const Mesh* owned_ = nullptr;  // the mesh this filter made or was given as its own
};

} // namespace engine
