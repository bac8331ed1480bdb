/*
 * Drives the glow and the break property of a lamp through a material copy of its own. Init puts
 * the copy in the renderer's slot, picks the property names for the lamp type and caches the
 * colour id; the other methods then write to that copy. Emission and BrakeLights run Init
 * themselves if it has not succeeded yet. Emission takes the lamp's state from light.isOn, so the
 * caller has to update that before calling EmissionOn or EmissionOff.
 */
#include "packages/vehicle/LightEmission.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "packages/vehicle/LightSource.h"

namespace vehicle {

namespace {
struct TypeProperties {
    const char* keyword;
    const char* color;
    const char* broken;
};
// Returns null for a type outside 0 to 3. The table is static, so the pointer stays valid.
const TypeProperties* PropertiesOf(int type) {
    static const TypeProperties table[4] = {{"_HeadLight", "_HeadEmissionColor", "_HeadLightBreak"},
                                            {"_BrakeLight", "_BrakeEmissionColor", "_BackLightBreak"},
                                            {"_Reverse", "_ReverseEmissionColor", ""},
                                            {"_Indicator", "_IndicatorEmissionColor", ""}};
    return type >= 0 && type < 4 ? &table[type] : nullptr;
}
} // namespace

std::string LightEmission::Keyword(int type) {
    const TypeProperties* p = PropertiesOf(type);
    return p ? p->keyword : "";
}

// The list is taken by value, so the edit touches a private copy until the whole list is handed to
// the renderer. Comparing with `old` keeps a material that was put in the slot meanwhile from
// being overwritten.
void LightEmission::Replace(engine::Renderer& renderer, std::vector<std::shared_ptr<engine::Material>> materials,
                            const std::shared_ptr<engine::Material>& old,
                            const std::shared_ptr<engine::Material>& replacement) const {
    if (materialIndex < 0 || materialIndex >= static_cast<int>(materials.size())) return;
    if (materials[static_cast<std::size_t>(materialIndex)] != old) return;
    materials[static_cast<std::size_t>(materialIndex)] = replacement;
    renderer.SetSharedMaterials(std::move(materials));
}

// Returns null without a renderer or original. Otherwise the copy is returned even if Replace left
// the slot alone.
std::shared_ptr<engine::Material> LightEmission::ReplaceMaterial(const std::shared_ptr<engine::Material>& original) {
    engine::Renderer* r = lightRenderer.get();
    if (!r || !original) return nullptr;
    auto copy = engine::Material::Instantiate(*original);
    Replace(*r, r->sharedMaterials(), original, copy);
    return copy;
}

// An early return leaves initialized false, so the next Emission tries again, and a missing
// renderer is logged each time. A second call after success would copy the copy.
void LightEmission::Init(int type) {
    engine::Renderer* r = lightRenderer.get();
    if (!r) {
        engine::Log::Error("No renderer selected for emission! Selected a renderer for this light, or disable emission.");
        return;
    }
    const auto& shared = r->sharedMaterials();
    if (materialIndex < 0 || materialIndex >= static_cast<int>(shared.size()) || !shared[static_cast<std::size_t>(materialIndex)]) {
        // A slot without a material keeps the template's shared one: nothing to drive.
        return;
    }
    _material = ReplaceMaterial(shared[static_cast<std::size_t>(materialIndex)]);
    std::string color = "_EmissionColor";
    // Cleared so that a type without a break property does not keep the name from an earlier Init.
    brakeKeyword.clear();
    if (customCarLightShader) {
        // An unknown type enables no keyword and stays with "_EmissionColor".
        if (const TypeProperties* p = PropertiesOf(type)) {
            _material->EnableKeyword(p->keyword);
            color = p->color;
            brakeKeyword = p->broken;
        }
    } else {
        _material = r->sharedMaterials()[static_cast<std::size_t>(materialIndex)];
        _material->EnableKeyword("_EMISSION");
    }
    emissionColorID = engine::Shader::PropertyToID(color);
    if (!_material->HasProperty(emissionColorID)) engine::Log::Error("Material has no emission color id!");
    // Runs once brakeKeyword is known, so the copy starts uncracked even if the original had its
    // break property set.
    RepairLights();
    initialized = true;
}

void LightEmission::BrakeLights() {
    if (!customCarLightShader) return;
    // Init ends by resetting the break property, so it has to come before the 1 is written, not
    // after.
    if (!initialized) Init(lightType);
    if (_material && !brakeKeyword.empty()) _material->SetInt(brakeKeyword, 1);
}

void LightEmission::RepairLights() {
    if (customCarLightShader && _material && !brakeKeyword.empty()) _material->SetInt(brakeKeyword, 0);
}

void LightEmission::Emission(const LightSource& light, int type) {
    // The call that initialises writes no colour; the glow is first set by the next call.
    if (!initialized) {
        Init(type);
        return;
    }
    if (!_material) return;
    engine::Color target(0, 0, 0, 0);
    // Intensity 2 with multiplier 0.5 gives level 1. Without noTexture all four channels get this
    // level, so applyAlpha changes the result only when noTexture is set.
    const float level = light.intensity * multiplier;
    if (light.isOn && light.intensity != 0) {
        if (noTexture)
            target = engine::Color(light.color.r * level, light.color.g * level, light.color.b * level, light.color.a * level);
        else
            target = engine::Color(level, level, level, level);
        if (applyAlpha) target.a = level;
    }
    targetColor = target;
    const engine::Color now = _material->GetColor(emissionColorID);
    const float dr = now.r - target.r, dg = now.g - target.g, db = now.b - target.b, da = now.a - target.a;
    // Skips the write when the colour is within about 0.00001 of the target, measured as a squared
    // distance.
    if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) _material->SetColor(emissionColorID, target);
}

void LightEmission::EmissionOn(const LightSource& light) {
    // Comes first because it may run Init, which sets the _material tested below.
    Emission(light, lightType);
    if (customCarLightShader && _material) {
        const std::string k = Keyword(lightType);
        if (!k.empty()) {
            _material->EnableKeyword(k);
            // The same name serves as shader keyword and as float property, and both are kept in
            // step.
            _material->SetFloat(k, 1);
        }
    }
}

// Without the car light shader "_EMISSION" stays enabled, and the lamp goes dark through the zero
// colour alone.
void LightEmission::EmissionOff(const LightSource& light) {
    Emission(light, lightType);
    if (customCarLightShader && _material) {
        const std::string k = Keyword(lightType);
        if (!k.empty()) {
            _material->DisableKeyword(k);
            _material->SetFloat(k, 0);
        }
    }
}

} // namespace vehicle
