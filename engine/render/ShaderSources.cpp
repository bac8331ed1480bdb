/*
 * Holds the engine's shading code as text to be joined and compiled elsewhere. kPrelude supplies
 * the shared uniforms and the lighting, shadow, sky, fog and crack functions that the later texts
 * call. Material bodies have no vertex stage of their own and read the varyings of kSurfaceVertex;
 * the blur and composite bodies likewise need kFullscreenVertex for v_uv, so those texts must be
 * joined with them. Shading works in linear colour: textures and vertex colours are decoded when
 * read, and kCompositeSource encodes the result to sRGB at the end.
 */
#include "engine/render/ShaderSources.h"

namespace engine::glsl {

// GLSL accepts nothing but blanks and comments ahead of the version line, so defines go after it.
// They must still come before kPrelude, which tests VERTEX, FRAGMENT and OWN_ATTRIBUTES and sizes
// its light arrays with MAX_LIGHTS.
extern const char* const kVersionCore = "#version 330 core\n";
// ES has no default float precision in fragment shaders and none for shadow samplers; high
// precision everywhere keeps both dialects computing alike.
extern const char* const kVersionEs = "#version 300 es\n"
                                      "precision highp float;\n"
                                      "precision highp int;\n"
                                      "precision highp sampler2D;\n"
                                      "precision highp sampler2DShadow;\n";

// ---------------------------------------------------------------------------------------------
// The renderer's passes.

extern const char* const kPrelude = R"(
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform float u_receiveShadows;
uniform float u_hasSun;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyGround;
uniform int u_lightCount;
uniform vec4 u_lightPos[MAX_LIGHTS];
uniform vec3 u_lightColor[MAX_LIGHTS];
uniform vec4 u_lightSpot[MAX_LIGHTS];
uniform float u_shadowOn;
uniform float u_shadowSoft;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
uniform float u_shadowNormalBias;
uniform mat4 u_shadowMatrix;
uniform sampler2DShadow u_shadowMap;
uniform vec4 u_fog;
uniform vec3 u_fogColor;

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow(max((c + 0.055) / 1.055, 0.0), vec3(2.4)), step(vec3(0.04045), c));
}
// Unit vector along v, or zero for a zero vector (normalize would give NaN: a black pixel).
vec3 SafeNormalize(vec3 v) {
    return v * inversesqrt(max(dot(v, v), 1e-20));
}
// Schlick's Fresnel weight (1 - cos)^5; a cosine a rounding step above 1 gives 0, not NaN.
float FresnelWeight(float cosTheta) {
    return pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}
float Hash3(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

#if defined(VERTEX) && !defined(OWN_ATTRIBUTES)
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
#endif

#ifdef FRAGMENT
vec3 SkyColor(vec3 d) {
    float y = d.y;
    if (y >= 0.0) return mix(u_skyHorizon, u_skyTop, pow(clamp(y, 0.0, 1.0), 0.55));
    return mix(u_skyHorizon, u_skyGround, pow(clamp(-y, 0.0, 1.0), 0.35));
}
vec3 Ambient(vec3 n) {
    float y = n.y;
    return y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, y) : mix(u_ambientEquator, u_ambientGround, -y);
}
float SunShadow(vec3 p, vec3 n) {
    if (u_shadowOn < 0.5 || u_receiveShadows < 0.5) return 1.0;
    vec4 sc = u_shadowMatrix * vec4(p + n * u_shadowNormalBias, 1.0);
    vec3 s = sc.xyz / sc.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    s.z -= 0.0008;
    float sum = 0.0;
    float count = 0.0;
    int r = u_shadowSoft > 0.5 ? 2 : 1;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            sum += texture(u_shadowMap, vec3(s.xy + vec2(x, y) * u_shadowTexel, s.z));
            count += 1.0;
        }
    float vis = sum / count;
    // Fade out towards the edge of the shadowed area.
    vec2 edge = min(s.xy, 1.0 - s.xy);
    float fade = clamp(min(edge.x, edge.y) * 20.0, 0.0, 1.0);
    return mix(1.0, vis, u_shadowStrength * fade);
}
vec3 Brdf(vec3 n, vec3 v, vec3 l, vec3 diffuse, vec3 f0, float smoothness) {
    float ndl = max(dot(n, l), 0.0);
    if (ndl <= 0.0) return vec3(0.0);
    vec3 h = SafeNormalize(l + v);
    float shin = exp2(10.0 * smoothness + 1.0);
    float spec = (shin + 8.0) / 25.1327 * pow(max(dot(n, h), 0.0), shin);
    vec3 f = f0 + (1.0 - f0) * FresnelWeight(dot(v, h));
    return (diffuse + f * spec) * ndl;
}
vec3 LightSurface(vec3 albedo, vec3 n, vec3 p, float metallic, float smoothness) {
    vec3 v = SafeNormalize(u_cameraPos - p);
    smoothness = clamp(smoothness, 0.0, 1.0);
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    vec3 diffuse = albedo * (1.0 - metallic);
    vec3 c = vec3(0.0);
    if (u_hasSun > 0.5) c += Brdf(n, v, -u_sunDir, diffuse, f0, smoothness) * u_sunColor * SunShadow(p, n);
    for (int i = 0; i < u_lightCount; ++i) {
        vec3 d = u_lightPos[i].xyz - p;
        float dist = max(length(d), 1e-4);
        vec3 l = d / dist;
        float k = clamp(1.0 - pow(dist / u_lightPos[i].w, 4.0), 0.0, 1.0);
        float att = k * k / (1.0 + dist * dist);
        if (u_lightSpot[i].w > -1.5) {
            float cd = dot(-l, u_lightSpot[i].xyz);
            att *= smoothstep(u_lightSpot[i].w, mix(u_lightSpot[i].w, 1.0, 0.2), cd);
        }
        c += Brdf(n, v, l, diffuse, f0, smoothness) * u_lightColor[i] * att;
    }
    vec3 r = reflect(-v, n);
    vec3 f = f0 + (1.0 - f0) * FresnelWeight(dot(n, v)) * smoothness;
    vec3 env = mix(Ambient(r), SkyColor(r), smoothness * smoothness);
    c += Ambient(n) * diffuse + env * f;
    return c;
}
vec3 ApplyFog(vec3 c, vec3 p) {
    if (u_fog.x < 0.5) return c;
    float d = length(p - u_cameraPos);
    return mix(c, u_fogColor, clamp((d - u_fog.y) / (u_fog.z - u_fog.y), 0.0, 1.0));
}
// Fracture lines: edges of a 3D cell pattern plus a few radial strokes (0 none, 1 on a line).
float CrackLines(vec3 p) {
    vec3 cell = floor(p);
    vec3 f = fract(p);
    float d1 = 8.0, d2 = 8.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                vec3 o = vec3(x, y, z);
                vec3 q = o + vec3(Hash3(cell + o), Hash3(cell + o + 17.0), Hash3(cell + o + 31.0)) - f;
                float d = dot(q, q);
                if (d < d1) { d2 = d1; d1 = d; } else if (d < d2) { d2 = d; }
            }
    float edge = sqrt(d2) - sqrt(d1);
    return 1.0 - smoothstep(0.02, 0.06, edge);
}
#endif
)";

// Depth comes from gl_Position alone, so the fragment stage is empty, and alpha plays no part: a
// transparent texel casts like a solid one. For SunShadow to find the right texel in a map drawn
// with this, u_viewProj must hold the same matrix that is later passed as u_shadowMatrix.
extern const char* const kShadowSource = R"(
#ifdef VERTEX
void main() { gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0)); }
#endif
#ifdef FRAGMENT
void main() {}
#endif
)";

// Three vertices made from gl_VertexID, (-1,-1), (3,-1) and (-1,3), form one triangle that covers
// the whole view without a vertex buffer. Its depth is exactly 1, the far plane, so a depth test
// against a buffer cleared to 1 must let equal values pass. The view ray is the difference of the
// unprojected far and near points, which works for perspective and orthographic cameras. The sun
// disc is full inside 0.7 of the angle u_sunDisc (radians) and fades to nothing at u_sunDisc; zero
// leaves out both disc and halo.
extern const char* const kSkySource = R"(
uniform mat4 u_invViewProj;
uniform float u_sunDisc;
#ifdef VERTEX
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_ndc;
out vec4 o_color;
void main() {
    vec4 a = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = SkyColor(d);
    if (u_hasSun > 0.5 && u_sunDisc > 0.0) {
        float cs = dot(d, -u_sunDir);
        c += u_sunColor * (smoothstep(cos(u_sunDisc), cos(u_sunDisc * 0.7), cs) * 6.0 + pow(max(cs, 0.0), 200.0) * 0.5);
    }
    o_color = vec4(c, 1.0);
}
#endif
)";

// Positions are taken as world space, since u_model is not applied. The colour is decoded per
// vertex, so a line between two colours blends in linear space, and it is neither lit nor fogged.
extern const char* const kLineSource = R"(
#ifdef VERTEX
out vec4 v_color;
void main() {
    v_color = vec4(SrgbToLinear(a_color.rgb), a_color.a);
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
#endif
)";

// Full-screen passes: v_uv over the source.
extern const char* const kFullscreenVertex = R"(
#ifdef VERTEX
out vec2 v_uv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
#endif
)";

// Averages four diagonal taps, then optionally keeps just the part brighter than u_threshold. The
// whole colour is scaled by one factor so its hue stays: (3, 1.5, 0) with threshold 1 has
// brightness 3, factor 2/3, and becomes (2, 1, 0). The 1e-4 floor avoids 0/0 on black.
// Prefiltering again in a later step would take the threshold off a second time. The cap of 64
// stops one extremely bright pixel from flooding the blur.
extern const char* const kDownSource = R"(
uniform sampler2D u_source;
uniform vec2 u_texel;
uniform float u_threshold;
uniform float u_prefilter;
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv + u_texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(1.0, 1.0)).rgb;
    c *= 0.25;
    // One bad pixel must not spread into a dark blot through the blur.
    if (any(isnan(c)) || any(isinf(c))) c = vec3(0.0);
    if (u_prefilter > 0.5) {
        float b = max(c.r, max(c.g, c.b));
        float k = max(b - u_threshold, 0.0) / max(b, 1e-4);
        c *= k;
    }
    o_color = vec4(min(c, vec3(64.0)), 1.0);
}
#endif
)";

// Averages the four neighbours above, below, left and right, without a centre tap. The weights sum
// to 1, so a flat area keeps its brightness. It reads just u_source; combining it with another
// blur level is up to the blend state of the draw.
extern const char* const kUpSource = R"(
uniform sampler2D u_source;
uniform vec2 u_texel;
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv + u_texel * vec2(-1.0, 0.0)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(1.0, 0.0)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(0.0, -1.0)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(0.0, 1.0)).rgb;
    o_color = vec4(c * 0.25, 1.0);
}
#endif
)";

// The order of the steps matters: exposure scales the scene but not the bloom, tone mapping then
// squeezes the sum into 0..1, and saturation and vignette work on that result. u_uvRect (offset,
// size) picks the part of the source to show, while the vignette uses the plain v_uv and so stays
// centred on the output. With u_vignette 0.4 a corner is multiplied by 0.6 and the middle of an
// edge by 0.8. With u_post off, just the sRGB encoding remains.
extern const char* const kCompositeSource = R"(
uniform sampler2D u_source;
uniform sampler2D u_bloom;
uniform vec4 u_uvRect;
uniform float u_post;
uniform float u_exposure;
uniform float u_bloomIntensity;
uniform float u_toneMapping;
uniform float u_saturation;
uniform float u_vignette;
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 o_color;
vec3 LinearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 Aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
    vec2 uv = u_uvRect.xy + v_uv * u_uvRect.zw;
    vec4 src = texture(u_source, uv);
    vec3 c = src.rgb;
    if (u_post > 0.5) {
        c *= u_exposure;
        c += texture(u_bloom, uv).rgb * u_bloomIntensity;
        if (u_toneMapping > 0.5) c = Aces(c);
        float g = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = mix(vec3(g), c, u_saturation);
        vec2 q = v_uv - 0.5;
        c *= 1.0 - u_vignette * smoothstep(0.25, 0.75, dot(q, q) * 2.0);
    }
    o_color = vec4(LinearToSrgb(c), 1.0);
}
#endif
)";

// Positions are pixels from the top left with y pointing down: on an 800 x 600 screen (400, 150)
// maps to (0, 0.5). It declares its own attributes at locations 0 to 2, which the prelude also
// uses, so OWN_ATTRIBUTES must be defined before the prelude. Colours are multiplied without any
// sRGB conversion, which suits a target that already holds encoded colour.
extern const char* const kOverlaySource = R"(
uniform vec2 u_screen;
uniform sampler2D u_texture;
#ifdef VERTEX
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_tex;
layout(location = 2) in vec4 a_col;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_tex;
    v_color = a_col;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
#endif
)";

// ---------------------------------------------------------------------------------------------
// Built-in material shaders.

// The vertex stage shared by the surface shaders: world position, normal, UV (flipped so v = 0 is
// the bottom row of the image) and vertex colour.
extern const char* const kSurfaceVertex = R"(
#ifdef VERTEX
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 wp = u_model * vec4(a_position, 1.0);
    v_worldPos = wp.xyz;
    v_normal = SafeNormalize(u_normalMatrix * a_normal);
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
    // Interpolated normals of a crumpled panel can cancel out to zero between its vertices.
    vec3 n = SafeNormalize(v_normal);
    return gl_FrontFacing ? n : -n;
}
#endif
)";

extern const char* const kLit = R"(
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

// The flakes hash world-space cells 1/180 of a unit wide to a value between -0.5 and 0.5, so a
// _FlakeAmount of 1 varies the albedo by up to 30 percent either way. The coat's weight rises from
// 0.04 seen face-on to 1 at a grazing angle. It is added over the finished surface light; the
// shadow term dims its sun highlight but not its sky reflection.
extern const char* const kCarPaint = R"(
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
    vec3 V = SafeNormalize(u_cameraPos - v_worldPos);
    float fres = 0.04 + 0.96 * FresnelWeight(dot(n, V));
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

extern const char* const kGlass = R"(
uniform vec4 _Color;
uniform float _Glossiness;
uniform float _CrackedGlass;
uniform float _BrokenGlass;
#ifdef FRAGMENT
void main() {
    // A shattered window is gone; its shards are particles.
    if (_BrokenGlass > 0.5) discard;
    vec3 n = SurfaceNormal();
    vec3 V = SafeNormalize(u_cameraPos - v_worldPos);
    float fres = 0.04 + 0.96 * FresnelWeight(abs(dot(n, V)));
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

// A lamp function needs both its keyword, which compiles the term in, and its level uniform, which
// scales it. Damage is read inside the same blocks, so _HeadLightBreak has no effect in a variant
// without KW_HeadLight. A break value of 1 leaves 40 percent of the glow. Glow is added before the
// crack mix, so fracture lines darken a lit lamp too, down to 15 percent. CrackLines searches 27
// cells per pixel and is skipped for an intact lens.
extern const char* const kCarLight = R"(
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

// Neither light nor fog is applied, but the output is still linear colour and goes through the
// same final encoding as lit surfaces.
extern const char* const kUnlit = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef FRAGMENT
void main() {
    vec4 tex = texture(_MainTex, v_uv);
    o_color = _Color * vec4(SrgbToLinear(tex.rgb), tex.a) * v_color;
}
#endif
)";

// The round mask applies to textured sprites too: with _Softness 0.5 alpha is untouched up to
// radius 0.5 and zero from radius 1, so the quad's corners vanish. The 0.001 floor keeps the two
// smoothstep edges apart, as equal edges are undefined. _Lit mixes in ambient light from above and
// part of the sun, with no normal or shadow. The additive variant multiplies by alpha itself and
// writes alpha 0, so its blend must take the source colour at full weight.
extern const char* const kParticle = R"(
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

} // namespace engine::glsl
