/*
 * Swaps materials by taking the renderer's list, changing the chosen slots and handing the whole
 * list back. savedMaterials runs parallel to indexes: entry i holds what slot indexes[i] had
 * before the glass went in.
 */
#include "game/vehicle_parts/GlassMaterial.h"

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

ENGINE_REGISTER(GlassMaterial) {
    t.Field("isOn", &GlassMaterial::isOn);
    t.Field("myRenderer", &GlassMaterial::myRenderer);
    t.Field("indexes", &GlassMaterial::indexes);
    t.Field("glassMaterial", &GlassMaterial::glassMaterial);
}

void GlassMaterial::Awake() { savedMaterials.assign(indexes.size(), nullptr); }

void GlassMaterial::ToggleMode(bool on) {
    isOn = on;
    on ? Glass() : UnGlass();
}

// The slots in indexes should differ: with 2 listed twice, the second pass would save the glass
// itself, and UnGlass would put that back last. A slot outside the renderer's list is skipped.
void GlassMaterial::Glass() {
    engine::Renderer* r = myRenderer.get();
    if (!r) return;
    auto list = r->sharedMaterials();
    savedMaterials.resize(indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const int slot = indexes[i];
        if (slot < 0 || slot >= static_cast<int>(list.size())) continue;
        savedMaterials[i] = list[static_cast<std::size_t>(slot)];
        list[static_cast<std::size_t>(slot)] = glassMaterial;
    }
    r->SetSharedMaterials(std::move(list));
}

void GlassMaterial::UnGlass() {
    engine::Renderer* r = myRenderer.get();
    if (!r) return;
    auto list = r->sharedMaterials();
    for (std::size_t i = 0; i < indexes.size() && i < savedMaterials.size(); ++i) {
        const int slot = indexes[i];
        // An empty entry means nothing was saved for that slot, so its present material stays.
        if (slot < 0 || slot >= static_cast<int>(list.size()) || !savedMaterials[i]) continue;
        list[static_cast<std::size_t>(slot)] = savedMaterials[i];
    }
    r->SetSharedMaterials(std::move(list));
}
