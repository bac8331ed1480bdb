/*
 * Gives one renderer slot its own instance of its material, so that property changes there do not
 * show on other users of the shared one. The shared material is handed back through original; an
 * index out of range or an empty slot gives null for both and leaves the renderer as it was.
 */
#include "game/vehicle_parts/MaterialSlot.h"

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

std::shared_ptr<engine::Material> MaterialSlot::MakeOwnCopy(engine::Renderer& renderer, int index,
                                                            std::shared_ptr<engine::Material>& original) {
    std::vector<std::shared_ptr<engine::Material>> list = renderer.sharedMaterials();
    original = index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : nullptr;
    if (!original) return nullptr;
    auto copy = engine::Material::Instantiate(*original);
    std::shared_ptr<engine::Material>& slot = list[static_cast<std::size_t>(index)];
    if (slot == original) {
        slot = copy;
        renderer.SetSharedMaterials(std::move(list));
    }
    return copy;
}
