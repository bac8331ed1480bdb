#pragma once
#include "engine/core/Component.h"

// Gives the mesh collider on its object the triangles of the object's mesh (its MeshFilter), so
// a map's terrain and shaped pieces collide exactly as they look. Runs when created.
class MapMeshCollider : public engine::Behaviour {
    ENGINE_COMPONENT(MapMeshCollider, engine::Behaviour)
public:
    void Awake() override;
};
