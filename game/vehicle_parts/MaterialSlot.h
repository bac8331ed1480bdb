#pragma once
#include <memory>

namespace engine {
class Material;
class Renderer;
}

// A car's own copy of one material slot of its body renderer, so one car's damage marks never
// show on another car made from the same template.
class MaterialSlot {
public:
    // original := the material in slot `index`; when there is one, a copy of it goes into that
    // slot (only while the slot still holds the original) and is returned. Null (original null
    // too) for a slot out of range or without a material: the template's material stays.
    static std::shared_ptr<engine::Material> MakeOwnCopy(engine::Renderer& renderer, int index,
                                                         std::shared_ptr<engine::Material>& original);
};
