#include "engine/render/BuiltinShaders.h"

#include <memory>

#include "engine/render/Shader.h"

namespace engine {

namespace {

ShaderProperty Float(const char* name, float v) { return {name, -1, ShaderPropertyType::Float, Vector4(v, 0, 0, 0), ""}; }
ShaderProperty Int(const char* name, int v) { return {name, -1, ShaderPropertyType::Int, Vector4(static_cast<float>(v), 0, 0, 0), ""}; }
ShaderProperty Col(const char* name, float r, float g, float b, float a = 1) {
    return {name, -1, ShaderPropertyType::Color, Vector4(r, g, b, a), ""};
}
ShaderProperty Tex(const char* name, const char* def = "white") { return {name, -1, ShaderPropertyType::Texture, Vector4(), def}; }

// The vertex stage shared by the surface shaders: world position, normal, UV (flipped so v = 0 is
// the bottom row of the image) and vertex colour.
const char* kSurfaceVertex = R"(
#ifdef VERTEX
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 wp = u_model * vec4(a_position, 1.0);
    v_worldPos = wp.xyz;
    v_normal = normalize(u_normalMatrix * a_normal);
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    v_color = vec4(SrgbToLinear(a_color.rgb), a_color.a);
    gl_Position = u_viewProj * wp;
}
#endif
#ifdef FRAGMENT
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
vec3 SurfaceNormal() {
    vec3 n = normalize(v_normal);
    return gl_FrontFacing ? n : -n;
}
#endif
)";

const char* kLit = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Metallic;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
#ifdef FRAGMENT
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    vec4 base = _Color * vec4(SrgbToLinear(tex.rgb), tex.a) * v_color;
    vec3 c = LightSurface(base.rgb, SurfaceNormal(), v_worldPos, _Metallic, _Glossiness);
#ifdef KW_EMISSION
    c += _EmissionColor.rgb;
#endif
    o_color = vec4(ApplyFog(c, v_worldPos), base.a);
}
#endif
)";

const char* kCarPaint = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Metallic;
uniform float _Glossiness;
uniform float _ClearCoat;
uniform float _FlakeAmount;
uniform vec4 _EmissionColor;
#ifdef FRAGMENT
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    vec4 base = _Color * vec4(SrgbToLinear(tex.rgb), tex.a) * v_color;
    vec3 n = SurfaceNormal();
    // Metal flakes: a fine grain of brighter and darker specks.
    float flake = Hash3(floor(v_worldPos * 180.0)) - 0.5;
    vec3 albedo = base.rgb * (1.0 + flake * _FlakeAmount * 0.6);
    vec3 c = LightSurface(albedo, n, v_worldPos, _Metallic, _Glossiness);
    // Clear coat: a sharp sky reflection on top, strongest at grazing angles.
    vec3 V = normalize(u_cameraPos - v_worldPos);
    float fres = 0.04 + 0.96 * pow(1.0 - max(dot(n, V), 0.0), 5.0);
    vec3 R = reflect(-V, n);
    float sh = SunShadow(v_worldPos, n);
    vec3 coat = SkyColor(R) * fres;
    if (u_hasSun > 0.5) coat += u_sunColor * pow(max(dot(R, -u_sunDir), 0.0), 900.0) * 40.0 * sh;
    c += coat * _ClearCoat;
#ifdef KW_EMISSION
    c += _EmissionColor.rgb;
#endif
    o_color = vec4(ApplyFog(c, v_worldPos), base.a);
}
#endif
)";

const char* kGlass = R"(
uniform vec4 _Color;
uniform float _Glossiness;
uniform float _CrackedGlass;
uniform float _BrokenGlass;
#ifdef FRAGMENT
void main() {
    // A shattered window is gone; its shards are particles.
    if (_BrokenGlass > 0.5) discard;
    vec3 n = SurfaceNormal();
    vec3 V = normalize(u_cameraPos - v_worldPos);
    float fres = 0.04 + 0.96 * pow(1.0 - abs(dot(n, V)), 5.0);
    vec3 R = reflect(-V, n);
    vec3 c = LightSurface(_Color.rgb, n, v_worldPos, 0.0, _Glossiness) * 0.6;
    vec3 refl = SkyColor(R);
    if (u_hasSun > 0.5) refl += u_sunColor * pow(max(dot(R, -u_sunDir), 0.0), 600.0) * 30.0 * SunShadow(v_worldPos, n);
    c += refl * fres;
    float alpha = clamp(_Color.a + fres * (1.0 - _Color.a), 0.0, 1.0);
    if (_CrackedGlass > 0.5) {
        float crack = CrackLines(v_worldPos * 4.0);
        c = mix(c, vec3(0.85, 0.88, 0.9) * (0.3 + Ambient(n)), crack);
        alpha = max(alpha, crack * 0.9);
        // A milky haze around the cracks.
        alpha = max(alpha, 0.25 * (1.0 - _Color.a));
    }
    o_color = vec4(ApplyFog(c, v_worldPos), alpha);
}
#endif
)";

const char* kCarLight = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform vec4 _HeadEmissionColor;
uniform vec4 _BrakeEmissionColor;
uniform vec4 _ReverseEmissionColor;
uniform vec4 _IndicatorEmissionColor;
uniform float _HeadLight;
uniform float _BrakeLight;
uniform float _Reverse;
uniform float _Indicator;
uniform float _HeadLightBreak;
uniform float _BackLightBreak;
#ifdef FRAGMENT
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    vec4 base = _Color * vec4(SrgbToLinear(tex.rgb), tex.a) * v_color;
    vec3 n = SurfaceNormal();
    float broken = 0.0;
    vec3 glow = vec3(0.0);
#ifdef KW_HeadLight
    glow += _HeadEmissionColor.rgb * _HeadLight * (1.0 - 0.6 * _HeadLightBreak);
    broken = max(broken, _HeadLightBreak);
#endif
#ifdef KW_BrakeLight
    glow += _BrakeEmissionColor.rgb * _BrakeLight * (1.0 - 0.6 * _BackLightBreak);
    broken = max(broken, _BackLightBreak);
#endif
#ifdef KW_Reverse
    glow += _ReverseEmissionColor.rgb * _Reverse;
#endif
#ifdef KW_Indicator
    glow += _IndicatorEmissionColor.rgb * _Indicator;
#endif
#ifdef KW_EMISSION
    glow += _EmissionColor.rgb;
#endif
    // A cracked lens: dark fracture lines across it.
    float crack = broken > 0.5 ? CrackLines(v_worldPos * 6.0) : 0.0;
    vec3 c = LightSurface(base.rgb, n, v_worldPos, 0.0, _Glossiness) + glow;
    c = mix(c, c * 0.15, crack);
    o_color = vec4(ApplyFog(c, v_worldPos), base.a);
}
#endif
)";

const char* kUnlit = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef FRAGMENT
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    o_color = _Color * vec4(SrgbToLinear(tex.rgb), tex.a) * v_color;
}
#endif
)";

const char* kParticle = R"(
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
uniform float _Softness;
uniform float _Lit;
#ifdef FRAGMENT
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    vec4 c = _TintColor * vec4(SrgbToLinear(tex.rgb), tex.a) * v_color;
    // Round, soft-edged sprites without a texture of their own.
    vec2 q = vec2(v_uv.x, 1.0 - v_uv.y) * 2.0 - 1.0;
    float r = length(q);
    c.a *= 1.0 - smoothstep(1.0 - max(_Softness, 0.001), 1.0, r);
    if (_Lit > 0.0) {
        vec3 light = Ambient(vec3(0.0, 1.0, 0.0));
        if (u_hasSun > 0.5) light += u_sunColor * 0.6;
        c.rgb = mix(c.rgb, c.rgb * light, _Lit);
    }
#ifdef KW_ADDITIVE
    o_color = vec4(c.rgb * c.a, 0.0);
#else
    o_color = vec4(ApplyFog(c.rgb, v_worldPos), c.a);
#endif
}
#endif
)";

std::shared_ptr<Shader> Make(Shader::Description d, const char* body) {
    d.source = std::string(kSurfaceVertex) + body;
    return std::make_shared<Shader>(std::move(d));
}

} // namespace

void BuiltinShaders::RegisterAll() {
    {
        Shader::Description d;
        d.name = "Crumple/Lit";
        d.properties = {Col("_Color", 1, 1, 1), Tex("_MainTex"), Float("_Metallic", 0), Float("_Glossiness", 0.5f),
                        Col("_EmissionColor", 0, 0, 0)};
        d.keywords = {"_EMISSION"};
        Shader::Register(Make(d, kLit));
    }
    {
        Shader::Description d;
        d.name = "Crumple/CarPaint";
        d.properties = {Col("_Color", 0.8f, 0.1f, 0.1f), Tex("_MainTex"), Float("_Metallic", 0.5f), Float("_Glossiness", 0.8f),
                        Float("_ClearCoat", 1), Float("_FlakeAmount", 0.3f), Col("_EmissionColor", 0, 0, 0)};
        d.keywords = {"_EMISSION"};
        Shader::Register(Make(d, kCarPaint));
    }
    {
        Shader::Description d;
        d.name = "Crumple/Glass";
        d.properties = {Col("_Color", 0.55f, 0.65f, 0.72f, 0.3f), Float("_Glossiness", 0.95f), Int("_CrackedGlass", 0),
                        Int("_BrokenGlass", 0)};
        d.blend = BlendMode::AlphaBlend;
        d.zWrite = false;
        d.cull = CullMode::Off;
        d.castsShadows = false;
        d.renderQueue = 3000;
        Shader::Register(Make(d, kGlass));
    }
    {
        Shader::Description d;
        d.name = "Crumple/CarLight";
        d.properties = {Col("_Color", 0.85f, 0.85f, 0.85f), Tex("_MainTex"), Float("_Glossiness", 0.9f),
                        Col("_EmissionColor", 0, 0, 0), Col("_HeadEmissionColor", 1, 0.95f, 0.8f),
                        Col("_BrakeEmissionColor", 1, 0.05f, 0.02f), Col("_ReverseEmissionColor", 1, 1, 1),
                        Col("_IndicatorEmissionColor", 1, 0.55f, 0.05f), Float("_HeadLight", 0), Float("_BrakeLight", 0),
                        Float("_Reverse", 0), Float("_Indicator", 0), Int("_HeadLightBreak", 0), Int("_BackLightBreak", 0)};
        d.keywords = {"_HeadLight", "_BrakeLight", "_Reverse", "_Indicator", "_EMISSION"};
        Shader::Register(Make(d, kCarLight));
    }
    {
        Shader::Description d;
        d.name = "Crumple/Unlit";
        d.properties = {Col("_Color", 1, 1, 1), Tex("_MainTex")};
        d.lit = false;
        d.receivesShadows = false;
        Shader::Register(Make(d, kUnlit));
    }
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
        std::string body = kParticle;
        if (additive) body = "#define KW_ADDITIVE 1\n" + body;
        Shader::Register(Make(d, body.c_str()));
    }
}

} // namespace engine
