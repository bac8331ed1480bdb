#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class Material;
class MeshRenderer;
}

// A self-contained paint for body, wheel and glass materials: each kind names renderer slots,
// takes those renderers' own material instances and sets them to one colour.
class MaterialColorChanger : public engine::Behaviour {
    ENGINE_COMPONENT(MaterialColorChanger, engine::Behaviour)
public:
    enum class PaintType { Body = 0, Wheels = 1, Glass = 2 };
    // A renderer and one of its material slots.
    struct RendererSlot {
        engine::Ref<engine::MeshRenderer> renderer;
        int slot = 0;
        template <class V> void Fields(V& v) {
            v("renderer", renderer);
            v("slot", slot);
        }
    };

    bool autoApplyOnAwake = false;  // take the materials and paint them black when created
    std::vector<RendererSlot> renderers, wheelsRenderers, glassRenderers;
    std::vector<std::shared_ptr<engine::Material>> materials, wheelsMaterials, glassMaterials;
    engine::Color BodyColor = engine::Color::white();
    engine::Color WheelsColor = engine::Color::white();
    engine::Color GlassColor = engine::Color::white();

    // Paints every material of one kind (r, g, b in 0..1, opaque); other kinds do nothing.
    void ChangePaintColor(PaintType type, float r, float g, float b);
    // The renderer's own material in `slot` (made on first call); null outside its slots.
    static std::shared_ptr<engine::Material> GetMaterial(engine::MeshRenderer& renderer, int slot);

    void Awake() override;

private:
    static void Fill(const std::vector<RendererSlot>& from, std::vector<std::shared_ptr<engine::Material>>& into);
};
