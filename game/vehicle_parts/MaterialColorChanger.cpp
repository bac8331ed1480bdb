/*
 * Paints three groups of renderer slots, each with its own material list and remembered colour. A
 * list is filled from its slots either in Awake or on the first paint call for that group, and
 * later calls reuse it. The materials are the renderers' own instances, so painting does not reach
 * other objects that share the original.
 */
#include "game/vehicle_parts/MaterialColorChanger.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

// The order follows the values of PaintType: 0 Body, 1 Wheels, 2 Glass.
template <> struct engine::EnumNames<MaterialColorChanger::PaintType> {
    static std::vector<std::string> names() { return {"Body", "Wheels", "Glass"}; }
};

ENGINE_REGISTER(MaterialColorChanger) {
    t.Field("autoApplyOnAwake", &MaterialColorChanger::autoApplyOnAwake);
    t.Field("renderers", &MaterialColorChanger::renderers);
    t.Field("wheelsRenderers", &MaterialColorChanger::wheelsRenderers);
    t.Field("glassRenderers", &MaterialColorChanger::glassRenderers);
    t.Field("BodyColor", &MaterialColorChanger::BodyColor);
    t.Field("WheelsColor", &MaterialColorChanger::WheelsColor);
    t.Field("GlassColor", &MaterialColorChanger::GlassColor);
}

std::shared_ptr<engine::Material> MaterialColorChanger::GetMaterial(engine::MeshRenderer& renderer, int slot) {
    const auto& own = renderer.GetMaterials();
    if (slot < 0 || slot >= static_cast<int>(own.size())) return nullptr;
    return own[static_cast<std::size_t>(slot)];
}

// Appends without clearing, so callers pass an empty list. Missing renderers and slots out of
// range are left out, so positions in the two lists need not match.
void MaterialColorChanger::Fill(const std::vector<RendererSlot>& from, std::vector<std::shared_ptr<engine::Material>>& into) {
    for (const RendererSlot& pair : from)
        if (engine::MeshRenderer* r = pair.renderer.get())
            if (auto m = GetMaterial(*r, pair.slot)) into.push_back(std::move(m));
}

void MaterialColorChanger::Awake() {
    if (!autoApplyOnAwake) return;
    Fill(renderers, materials);
    Fill(wheelsRenderers, wheelsMaterials);
    Fill(glassRenderers, glassMaterials);
    for (PaintType type : {PaintType::Body, PaintType::Wheels, PaintType::Glass}) ChangePaintColor(type, 0, 0, 0);
}

// The colour is remembered even when no material is found. Once a list holds something it is not
// filled again, so slots added to that group later are not painted.
void MaterialColorChanger::ChangePaintColor(PaintType type, float r, float g, float b) {
    const engine::Color colour(r, g, b, 1);
    std::vector<RendererSlot>* pairs = nullptr;
    std::vector<std::shared_ptr<engine::Material>>* list = nullptr;
    switch (type) {
        case PaintType::Body: pairs = &renderers, list = &materials, BodyColor = colour; break;
        case PaintType::Wheels: pairs = &wheelsRenderers, list = &wheelsMaterials, WheelsColor = colour; break;
        case PaintType::Glass: pairs = &glassRenderers, list = &glassMaterials, GlassColor = colour; break;
        // Leaves before pairs and list, still null here, are used.
        default: return;
    }
    if (list->empty()) Fill(*pairs, *list);
    for (const auto& m : *list)
        if (m) m->SetColor(colour);
}
