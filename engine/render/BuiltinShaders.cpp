/*
 * Builds a Shader::Description for each built-in shader, turns it into a shared Shader and passes
 * it to Shader::Register. Small helpers pack the property defaults into one common record, and
 * Make joins the shared vertex text with the shader's own body. Settings a block leaves alone keep
 * the defaults of Shader::Description, so changing those defaults also changes the shaders here.
 */
#include "engine/render/BuiltinShaders.h"

#include <memory>

#include "engine/render/Shader.h"
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

ShaderProperty Float(const char* name, float v) { return {name, -1, ShaderPropertyType::Float, Vector4(v, 0, 0, 0), ""}; }
// The default travels in the x component as a float, so whole numbers stay exact only up to
// 16777216 in magnitude.
ShaderProperty Int(const char* name, int v) { return {name, -1, ShaderPropertyType::Int, Vector4(static_cast<float>(v), 0, 0, 0), ""}; }
ShaderProperty Col(const char* name, float r, float g, float b, float a = 1) {
    return {name, -1, ShaderPropertyType::Color, Vector4(r, g, b, a), ""};
}
ShaderProperty Tex(const char* name, const char* def = "white") { return {name, -1, ShaderPropertyType::Texture, Vector4(), def}; }

// Takes the description by value, so the caller's copy keeps its empty source. The body text is
// copied into the source, so it need only live until this returns.
std::shared_ptr<Shader> Make(Shader::Description d, const char* body) {
    d.source = std::string(glsl::kSurfaceVertex) + body;
    return std::make_shared<Shader>(std::move(d));
}

} // namespace

// Keeps no record of having run: a second call builds seven new Shader objects and registers them
// again.
void BuiltinShaders::RegisterAll() {
    {
        Shader::Description d;
        d.name = "Crumple/Lit";
        d.properties = {Col("_Color", 1, 1, 1), Tex("_MainTex"), Float("_Metallic", 0), Float("_Glossiness", 0.5f),
                        Col("_EmissionColor", 0, 0, 0)};
        d.keywords = {"_EMISSION"};
        Shader::Register(Make(d, glsl::kLit));
    }
    {
        Shader::Description d;
        d.name = "Crumple/CarPaint";
        d.properties = {Col("_Color", 0.8f, 0.1f, 0.1f), Tex("_MainTex"), Float("_Metallic", 0.5f), Float("_Glossiness", 0.8f),
                        Float("_ClearCoat", 1), Float("_FlakeAmount", 0.3f), Col("_EmissionColor", 0, 0, 0)};
        d.keywords = {"_EMISSION"};
        Shader::Register(Make(d, glsl::kCarPaint));
    }
    {
        Shader::Description d;
        d.name = "Crumple/Glass";
        d.properties = {Col("_Color", 0.55f, 0.65f, 0.72f, 0.3f), Float("_Glossiness", 0.95f), Int("_CrackedGlass", 0),
                        Int("_BrokenGlass", 0)};
        d.blend = BlendMode::AlphaBlend;
        // Blended panes leave depth untouched; otherwise a pane drawn first would hide surfaces
        // behind it that are drawn later.
        d.zWrite = false;
        d.cull = CullMode::Off;
        d.castsShadows = false;
        d.renderQueue = 3000;
        Shader::Register(Make(d, glsl::kGlass));
    }
    {
        Shader::Description d;
        d.name = "Crumple/CarLight";
        d.properties = {Col("_Color", 0.85f, 0.85f, 0.85f), Tex("_MainTex"), Float("_Glossiness", 0.9f),
                        Col("_EmissionColor", 0, 0, 0), Col("_HeadEmissionColor", 1, 0.95f, 0.8f),
                        Col("_BrakeEmissionColor", 1, 0.05f, 0.02f), Col("_ReverseEmissionColor", 1, 1, 1),
                        Col("_IndicatorEmissionColor", 1, 0.55f, 0.05f), Float("_HeadLight", 0), Float("_BrakeLight", 0),
                        Float("_Reverse", 0), Float("_Indicator", 0), Int("_HeadLightBreak", 0), Int("_BackLightBreak", 0)};
        // The first four keywords are spelled exactly like float properties above, but the two
        // lists are separate, so a rename has to be made in both.
        d.keywords = {"_HeadLight", "_BrakeLight", "_Reverse", "_Indicator", "_EMISSION"};
        Shader::Register(Make(d, glsl::kCarLight));
    }
    {
        Shader::Description d;
        d.name = "Crumple/Unlit";
        d.properties = {Col("_Color", 1, 1, 1), Tex("_MainTex")};
        d.lit = false;
        d.receivesShadows = false;
        Shader::Register(Make(d, glsl::kUnlit));
    }
    // The first pass gives the alpha-blended shader with _Lit at 0.5, the second the additive one
    // with _Lit at 0.
    for (bool additive : {false, true}) {
        Shader::Description d;
        d.name = additive ? "Crumple/ParticleAdditive" : "Crumple/Particle";
        d.properties = {Col("_TintColor", 1, 1, 1), Tex("_MainTex"), Float("_Softness", 1), Float("_Lit", additive ? 0.f : 0.5f)};
        d.blend = additive ? BlendMode::Additive : BlendMode::AlphaBlend;
        d.zWrite = false;
        d.cull = CullMode::Off;
        d.castsShadows = false;
        d.receivesShadows = false;
        d.renderQueue = 3100;
        std::string body = glsl::kParticle;
        // Make puts the vertex text in front, so the define lands after it and is seen only by the
        // particle body.
        if (additive) body = "#define KW_ADDITIVE 1\n" + body;
        Shader::Register(Make(d, body.c_str()));
    }
}

} // namespace engine
