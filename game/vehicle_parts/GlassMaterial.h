#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class Renderer;
}

// The see-through body switch: puts a glass material into chosen slots of the car body's
// renderer and back. Glass and UnGlass must alternate (the transparency manager does so).
class GlassMaterial : public engine::Behaviour {
    ENGINE_COMPONENT(GlassMaterial, engine::Behaviour)
public:
    bool isOn = false;
    engine::Ref<engine::Renderer> myRenderer;                   // the body renderer
    std::vector<int> indexes;                                   // slots that turn see-through
    std::vector<std::shared_ptr<engine::Material>> savedMaterials;  // one per slot, made when created
    std::shared_ptr<engine::Material> glassMaterial;            // the see-through material

    // isOn := on, then Glass or UnGlass.
    void ToggleMode(bool on);
    // Saves the slots' materials and puts glassMaterial in their place.
    void Glass();
    // Puts the saved materials back.
    void UnGlass();

    void Awake() override;
};
