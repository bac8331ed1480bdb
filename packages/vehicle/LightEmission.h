#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace vehicle {

class LightSource;

// Makes a lamp's material glow while the lamp is on, and shows it cracked. The lamp's renderer
// gets its own copy of the light material (one car's lamps never light another's). With the car
// light shader each lamp type has its keyword, glow colour and break property:
//   0 head: "_HeadLight", "_HeadEmissionColor", "_HeadLightBreak"
//   1 brake: "_BrakeLight", "_BrakeEmissionColor", "_BackLightBreak"
//   2 reverse: "_Reverse", "_ReverseEmissionColor", no break property
//   3 indicator: "_Indicator", "_IndicatorEmissionColor", no break property
// otherwise the keyword "_EMISSION" and the colour "_EmissionColor".
class LightEmission {
public:
    int lightType = 0;                          // 0 head, 1 brake, 2 reverse, 3 indicator
    engine::Ref<engine::Renderer> lightRenderer;
    int materialIndex = 0;                      // slot of the light material on the renderer
    bool noTexture = false;                     // glow in the lamp's colour (true) or grey
    bool applyAlpha = false;                    // glow alpha = intensity × multiplier
    bool customCarLightShader = false;
    float multiplier = 1;

    template <class V> void Fields(V& v) {
        v("lightType", lightType);
        v("lightRenderer", lightRenderer);
        v("materialIndex", materialIndex);
        v("noTexture", noTexture);
        v("applyAlpha", applyAlpha);
        v("customCarLightShader", customCarLightShader);
        v("multiplier", multiplier);
    }

    // --- State (set by Init) ---
    int emissionColorID = -1;
    std::shared_ptr<engine::Material> _material;
    engine::Color targetColor = engine::Color(0, 0, 0, 0);
    bool initialized = false;
    std::string brakeKeyword;

    // Takes the material copy and the properties of a lamp type; errors are logged.
    void Init(int type);
    // The lamp turned on / off: glow colour, and with the car light shader its keyword.
    void EmissionOn(const LightSource& light);
    void EmissionOff(const LightSource& light);
    // Writes the glow colour for the lamp (initialises first instead, on the first call).
    void Emission(const LightSource& light, int type);
    // Break property to 1 (cracked lamp) or back to 0.
    void BrakeLights();
    void RepairLights();
    // Puts a copy of `original` in the renderer's slot (when the slot still holds it); the copy.
    std::shared_ptr<engine::Material> ReplaceMaterial(const std::shared_ptr<engine::Material>& original);
    // Puts `replacement` into slot materialIndex of `materials` when that slot holds `old`, and
    // gives the list to the renderer.
    void Replace(engine::Renderer& renderer, std::vector<std::shared_ptr<engine::Material>> materials,
                 const std::shared_ptr<engine::Material>& old, const std::shared_ptr<engine::Material>& replacement) const;

    // The keyword of a lamp type with the car light shader ("" for an unknown type).
    static std::string Keyword(int type);
};

} // namespace vehicle
