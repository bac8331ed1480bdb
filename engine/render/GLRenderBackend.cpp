#include "engine/render/GLRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Bumped whenever a context goes away: graphics objects of an older generation died with it.
int g_generation = 0;
bool g_contextAlive = false;

constexpr int kMaxLights = 8;
constexpr GLuint kShadowUnit = 7;

// ---------------------------------------------------------------------------------------------
// Graphics objects attached to assets.

struct GLMesh : GpuResource {
    int generation = -1;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t vertexVersion = 0, indexVersion = 0;
    std::size_t vertexCapacity = 0, indexCapacity = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> submeshes;  // first index, count
    ~GLMesh() override {
        if (!g_contextAlive || generation != g_generation) return;
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
    }
};

struct GLTexture : GpuResource {
    int generation = -1;
    GLuint tex = 0;
    std::uint64_t version = 0;
    ~GLTexture() override {
        if (g_contextAlive && generation == g_generation) glDeleteTextures(1, &tex);
    }
};

// A framebuffer with a colour texture and a depth attachment.
struct GLTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    GLenum format = GL_RGBA8;
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }
    // (Re)makes the target when the size or format differ. False when incomplete.
    bool Ensure(int w, int h, GLenum fmt, bool withDepth) {
        if (fbo && w == width && h == height && fmt == format) return true;
        Release();
        width = w;
        height = h;
        format = fmt;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        const GLenum type = fmt == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(fmt), w, h, 0, GL_RGBA, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok) Log::Error("Render target ", w, " x ", h, " is incomplete");
        return ok;
    }
};

struct GLRenderTarget : GpuResource {
    int generation = -1;
    GLTarget target;
    ~GLRenderTarget() override {
        if (g_contextAlive && generation == g_generation) target.Release();
    }
};

// ---------------------------------------------------------------------------------------------
// Shader programs.

const char* kPrelude = R"(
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
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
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
    vec3 h = normalize(l + v);
    float shin = exp2(10.0 * smoothness + 1.0);
    float spec = (shin + 8.0) / 25.1327 * pow(max(dot(n, h), 0.0), shin);
    vec3 f = f0 + (1.0 - f0) * pow(1.0 - max(dot(v, h), 0.0), 5.0);
    return (diffuse + f * spec) * ndl;
}
vec3 LightSurface(vec3 albedo, vec3 n, vec3 p, float metallic, float smoothness) {
    vec3 v = normalize(u_cameraPos - p);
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
    vec3 f = f0 + (1.0 - f0) * pow(1.0 - max(dot(n, v), 0.0), 5.0) * smoothness;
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

const char* kShadowSource = R"(
#ifdef VERTEX
void main() { gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0)); }
#endif
#ifdef FRAGMENT
void main() {}
#endif
)";

const char* kSkySource = R"(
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

const char* kLineSource = R"(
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
const char* kFullscreenVertex = R"(
#ifdef VERTEX
out vec2 v_uv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
#endif
)";

const char* kDownSource = R"(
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
    if (u_prefilter > 0.5) {
        float b = max(c.r, max(c.g, c.b));
        float k = max(b - u_threshold, 0.0) / max(b, 1e-4);
        c *= k;
    }
    o_color = vec4(min(c, vec3(64.0)), 1.0);
}
#endif
)";

const char* kUpSource = R"(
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

const char* kCompositeSource = R"(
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

const char* kOverlaySource = R"(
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

// Uniform locations every program may have (-1 when absent).
struct StdUniforms {
    GLint model = -1, normalMatrix = -1, viewProj = -1, cameraPos = -1, receiveShadows = -1;
    GLint hasSun = -1, sunDir = -1, sunColor = -1, ambientSky = -1, ambientEquator = -1, ambientGround = -1;
    GLint skyTop = -1, skyHorizon = -1, skyGround = -1, lightCount = -1, lightPos = -1, lightColor = -1, lightSpot = -1;
    GLint shadowOn = -1, shadowSoft = -1, shadowStrength = -1, shadowTexel = -1, shadowNormalBias = -1, shadowMatrix = -1;
    GLint shadowMap = -1, fog = -1, fogColor = -1;
};

struct GLProgram {
    GLuint id = 0;
    bool ok = false;
    StdUniforms u;
    struct Prop {
        int id;
        ShaderPropertyType type;
        GLint location;
        int unit;  // textures
    };
    std::vector<Prop> props;
    std::uint64_t frameEpoch = 0;  // frame uniforms uploaded for this camera pass
    GLint Loc(const char* name) const { return glGetUniformLocation(id, name); }
};

GLuint CompileStage(GLenum stage, const std::string& src, const std::string& what) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Shader \"", what, "\" (", stage == GL_VERTEX_SHADER ? "vertex" : "fragment", ") does not compile: ", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

std::string KeywordMacro(const std::string& keyword) {
    return keyword.empty() || keyword[0] != '_' ? "KW_" + keyword : "KW" + keyword;
}

// Builds a program from the prelude and a body; `defines` are extra #define lines.
std::unique_ptr<GLProgram> BuildProgram(const std::string& body, const std::string& defines, const std::string& what) {
    auto prog = std::make_unique<GLProgram>();
    const std::string head = "#version 330 core\n#define MAX_LIGHTS " + std::to_string(kMaxLights) + "\n" + defines;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, head + "#define VERTEX 1\n" + kPrelude + body, what);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, head + "#define FRAGMENT 1\n" + kPrelude + body, what);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return prog;
    }
    prog->id = glCreateProgram();
    glAttachShader(prog->id, vs);
    glAttachShader(prog->id, fs);
    glLinkProgram(prog->id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog->id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(prog->id, sizeof log, nullptr, log);
        Log::Error("Shader \"", what, "\" does not link: ", log);
        return prog;
    }
    prog->ok = true;
    StdUniforms& u = prog->u;
    u.model = prog->Loc("u_model");
    u.normalMatrix = prog->Loc("u_normalMatrix");
    u.viewProj = prog->Loc("u_viewProj");
    u.cameraPos = prog->Loc("u_cameraPos");
    u.receiveShadows = prog->Loc("u_receiveShadows");
    u.hasSun = prog->Loc("u_hasSun");
    u.sunDir = prog->Loc("u_sunDir");
    u.sunColor = prog->Loc("u_sunColor");
    u.ambientSky = prog->Loc("u_ambientSky");
    u.ambientEquator = prog->Loc("u_ambientEquator");
    u.ambientGround = prog->Loc("u_ambientGround");
    u.skyTop = prog->Loc("u_skyTop");
    u.skyHorizon = prog->Loc("u_skyHorizon");
    u.skyGround = prog->Loc("u_skyGround");
    u.lightCount = prog->Loc("u_lightCount");
    u.lightPos = prog->Loc("u_lightPos");
    u.lightColor = prog->Loc("u_lightColor");
    u.lightSpot = prog->Loc("u_lightSpot");
    u.shadowOn = prog->Loc("u_shadowOn");
    u.shadowSoft = prog->Loc("u_shadowSoft");
    u.shadowStrength = prog->Loc("u_shadowStrength");
    u.shadowTexel = prog->Loc("u_shadowTexel");
    u.shadowNormalBias = prog->Loc("u_shadowNormalBias");
    u.shadowMatrix = prog->Loc("u_shadowMatrix");
    u.shadowMap = prog->Loc("u_shadowMap");
    u.fog = prog->Loc("u_fog");
    u.fogColor = prog->Loc("u_fogColor");
    glUseProgram(prog->id);
    if (u.shadowMap >= 0) glUniform1i(u.shadowMap, static_cast<GLint>(kShadowUnit));
    return prog;
}

std::string Concat(const char* a, const char* b) {
    std::string out;
    out.reserve(std::strlen(a) + std::strlen(b));
    out.append(a);
    out.append(b);
    return out;
}

void SetMat4(GLint loc, const Matrix4x4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}
void SetVec3(GLint loc, const Vector3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
void SetFloat(GLint loc, float f) {
    if (loc >= 0) glUniform1f(loc, f);
}

// Inverse transpose of the upper 3x3 (normals under scale).
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    const Matrix4x4 it = m.inverse().transpose();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.m[c * 4 + r];
}

} // namespace

// -------------------------------------------------------------------------------------------------

struct GLRenderBackend::Impl {
    Window* window = nullptr;
    int generation = 0;
    int screenW = 1, screenH = 1;
    int drawCalls = 0;
    std::uint64_t passEpoch = 1;

    std::map<std::pair<std::uint64_t, std::uint32_t>, std::unique_ptr<GLProgram>> programs;
    std::unique_ptr<GLProgram> shadowProg, skyProg, lineProg, downProg, upProg, compositeProg, overlayProg;

    GLTarget frame;   // linear scene colour of the screen (render scale applied)
    GLTarget final;   // what the screen shows (sRGB), read by captures
    GLTarget offscreen;  // linear scene colour for cameras drawing into textures
    std::vector<GLTarget> bloom;
    GLuint shadowFbo = 0, shadowTex = 0, dummyShadowTex = 0;
    int shadowSize = 0;
    GLuint emptyVao = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    bool frameTouched = false;
    bool overlayDrawn = false;
    PostSettings screenPost;
    float screenScale = 1.0f;
    int frameW = 1, frameH = 1;  // the used part of `frame`

    // Current camera pass state.
    const CameraView* view = nullptr;
    Matrix4x4 viewProj;
    bool shadowsThisPass = false;
    float shadowTexel = 0, shadowNormalBias = 0;

    GLProgram* ProgramFor(const Shader& shader, std::uint32_t mask) {
        auto key = std::make_pair(shader.serial(), mask);
        auto it = programs.find(key);
        if (it != programs.end()) return it->second.get();
        std::string defines;
        for (std::size_t i = 0; i < shader.keywords().size(); ++i)
            if (mask & (1u << i)) defines += "#define " + KeywordMacro(shader.keywords()[i]) + " 1\n";
        auto prog = BuildProgram(shader.source(), defines, shader.name());
        if (prog->ok) {
            int unit = 0;
            for (const ShaderProperty& p : shader.properties()) {
                const GLint loc = prog->Loc(p.name.c_str());
                if (loc < 0) continue;
                GLProgram::Prop pr{p.id, p.type, loc, -1};
                if (p.type == ShaderPropertyType::Texture) {
                    pr.unit = unit++;
                    glUniform1i(loc, pr.unit);
                }
                prog->props.push_back(pr);
            }
        }
        GLProgram* raw = prog.get();
        programs.emplace(key, std::move(prog));
        return raw;
    }

    GLMesh* Upload(const Mesh& mesh) {
        auto* g = dynamic_cast<GLMesh*>(mesh.gpu());
        if (!g || g->generation != generation) {
            auto fresh = std::make_unique<GLMesh>();
            fresh->generation = generation;
            glGenVertexArrays(1, &fresh->vao);
            glGenBuffers(1, &fresh->vbo);
            glGenBuffers(1, &fresh->ibo);
            glBindVertexArray(fresh->vao);
            glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ibo);
            const GLsizei stride = 12 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
            g = fresh.get();
            mesh.SetGpu(std::move(fresh));
        } else {
            glBindVertexArray(g->vao);
        }
        const GLenum usage = mesh.isDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        if (g->vertexVersion != mesh.vertexVersion()) {
            g->vertexVersion = mesh.vertexVersion();
            const std::size_t n = static_cast<std::size_t>(mesh.vertexCount());
            const auto& p = mesh.vertices();
            const auto& nr = mesh.normals();
            const auto& uv = mesh.uv();
            const auto& col = mesh.colors();
            std::vector<float> data(n * 12);
            for (std::size_t i = 0; i < n; ++i) {
                float* d = &data[i * 12];
                d[0] = p[i].x; d[1] = p[i].y; d[2] = p[i].z;
                if (nr.size() == n) { d[3] = nr[i].x; d[4] = nr[i].y; d[5] = nr[i].z; }
                else { d[3] = 0; d[4] = 1; d[5] = 0; }
                if (uv.size() == n) { d[6] = uv[i].x; d[7] = uv[i].y; }
                else { d[6] = 0; d[7] = 0; }
                if (col.size() == n) { d[8] = col[i].r; d[9] = col[i].g; d[10] = col[i].b; d[11] = col[i].a; }
                else { d[8] = d[9] = d[10] = d[11] = 1; }
            }
            glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
            const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
            if (data.size() > g->vertexCapacity || !mesh.isDynamic()) {
                glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), usage);
                g->vertexCapacity = data.size();
            } else {
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g->vertexCapacity * sizeof(float)), nullptr, usage);
                glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
            }
        }
        if (g->indexVersion != mesh.indexVersion()) {
            g->indexVersion = mesh.indexVersion();
            std::vector<std::uint32_t> idx;
            g->submeshes.clear();
            for (int s = 0; s < mesh.subMeshCount(); ++s) {
                const auto& t = mesh.GetTriangles(s);
                g->submeshes.emplace_back(static_cast<std::uint32_t>(idx.size()), static_cast<std::uint32_t>(t.size()));
                for (int i : t) idx.push_back(static_cast<std::uint32_t>(i));
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(), usage);
            g->indexCapacity = idx.size();
        }
        return g;
    }

    GLuint TextureId(const Texture* t) {
        if (!t) t = Texture::white().get();
        auto* g = dynamic_cast<GLTexture*>(t->gpu());
        if (!g || g->generation != generation) {
            auto fresh = std::make_unique<GLTexture>();
            fresh->generation = generation;
            glGenTextures(1, &fresh->tex);
            g = fresh.get();
            t->SetGpu(std::move(fresh));
        }
        if (g->version != t->version()) {
            g->version = t->version();
            glBindTexture(GL_TEXTURE_2D, g->tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t->width()), std::max(1, t->height()), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t->pixels().empty() ? nullptr : t->pixels().data());
            const bool mips = t->mipmaps();
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            const GLint mag = t->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
            const GLint min = t->filterMode() == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            const GLint wrap = t->wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
        return g->tex;
    }

    void EnsureShadowMap(int size) {
        if (shadowFbo && shadowSize == size) return;
        if (shadowFbo) {
            glDeleteFramebuffers(1, &shadowFbo);
            glDeleteTextures(1, &shadowTex);
        }
        shadowSize = size;
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffers(0, nullptr);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Shadow map target is incomplete");
    }

    void SetPassUniforms(GLProgram& p) {
        if (p.frameEpoch == passEpoch) return;
        p.frameEpoch = passEpoch;
        const FrameLighting& L = view->lighting;
        SetMat4(p.u.viewProj, viewProj);
        SetVec3(p.u.cameraPos, view->position);
        SetFloat(p.u.hasSun, L.hasSun ? 1.f : 0.f);
        SetVec3(p.u.sunDir, L.sunDirection);
        SetVec3(p.u.sunColor, L.sunColor);
        SetVec3(p.u.ambientSky, L.ambientSky);
        SetVec3(p.u.ambientEquator, L.ambientEquator);
        SetVec3(p.u.ambientGround, L.ambientGround);
        SetVec3(p.u.skyTop, L.skyTop);
        SetVec3(p.u.skyHorizon, L.skyHorizon);
        SetVec3(p.u.skyGround, L.skyGround);
        const int n = std::min(static_cast<int>(L.lightPositions.size()), kMaxLights);
        if (p.u.lightCount >= 0) glUniform1i(p.u.lightCount, n);
        if (n > 0) {
            if (p.u.lightPos >= 0) glUniform4fv(p.u.lightPos, n, &L.lightPositions[0].x);
            if (p.u.lightColor >= 0) glUniform3fv(p.u.lightColor, n, &L.lightColors[0].x);
            if (p.u.lightSpot >= 0) glUniform4fv(p.u.lightSpot, n, &L.lightSpots[0].x);
        }
        SetFloat(p.u.shadowOn, shadowsThisPass ? 1.f : 0.f);
        SetFloat(p.u.shadowSoft, L.softShadows ? 1.f : 0.f);
        SetFloat(p.u.shadowStrength, L.shadowStrength);
        SetFloat(p.u.shadowTexel, shadowTexel);
        SetFloat(p.u.shadowNormalBias, shadowNormalBias);
        SetMat4(p.u.shadowMatrix, view->shadowMatrix);
        if (p.u.fog >= 0) glUniform4f(p.u.fog, L.fog ? 1.f : 0.f, L.fogStart, L.fogEnd, 0.f);
        SetVec3(p.u.fogColor, L.fogColor);
    }

    void SetMaterialUniforms(GLProgram& p, const Material& m) {
        for (const GLProgram::Prop& pr : p.props) {
            switch (pr.type) {
            case ShaderPropertyType::Float:
            case ShaderPropertyType::Int:
                glUniform1f(pr.location, m.GetFloat(pr.id));
                break;
            case ShaderPropertyType::Color: {
                const Color c = m.GetColor(pr.id);
                const Color l = c.linear();
                glUniform4f(pr.location, l.r, l.g, l.b, c.a);
                break;
            }
            case ShaderPropertyType::Vector: {
                const Vector4 v = m.GetVector(pr.id);
                glUniform4f(pr.location, v.x, v.y, v.z, v.w);
                break;
            }
            case ShaderPropertyType::Texture: {
                const auto t = m.GetTexture(pr.id);
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pr.unit));
                glBindTexture(GL_TEXTURE_2D, TextureId(t.get()));
                break;
            }
            }
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void ApplyState(const Shader& s) {
        switch (s.blend()) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::AlphaBlend:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        }
        glDepthMask(s.zWrite() ? GL_TRUE : GL_FALSE);
        if (s.cull() == CullMode::Off) glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull() == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }

    void DrawItems(const std::vector<DrawItem>& items) {
        GLProgram* current = nullptr;
        const Material* currentMat = nullptr;
        const Shader* currentShader = nullptr;
        for (const DrawItem& it : items) {
            const Shader& sh = *it.material->shader();
            GLProgram* p = ProgramFor(sh, it.material->variantMask());
            if (!p->ok) continue;
            if (p != current) {
                glUseProgram(p->id);
                current = p;
                currentMat = nullptr;
                SetPassUniforms(*p);
            }
            if (&sh != currentShader) {
                ApplyState(sh);
                currentShader = &sh;
            }
            if (it.material != currentMat) {
                SetMaterialUniforms(*p, *it.material);
                currentMat = it.material;
            }
            SetMat4(p->u.model, it.model);
            if (p->u.normalMatrix >= 0) {
                float nm[9];
                NormalMatrix(it.model, nm);
                glUniformMatrix3fv(p->u.normalMatrix, 1, GL_FALSE, nm);
            }
            SetFloat(p->u.receiveShadows, it.receiveShadows && sh.receivesShadows() ? 1.f : 0.f);
            GLMesh* g = Upload(*it.mesh);
            if (it.submesh >= static_cast<int>(g->submeshes.size())) continue;
            const auto [first, count] = g->submeshes[static_cast<std::size_t>(it.submesh)];
            if (count == 0) continue;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
            ++drawCalls;
        }
    }

    void ShadowPass(const CameraView& v) {
        EnsureShadowMap(std::clamp(v.quality.shadowMapSize, 256, 4096));
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Slope-scaled offset keeps lit faces from shadowing themselves.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glDisable(GL_CULL_FACE);
        glUseProgram(shadowProg->id);
        SetMat4(shadowProg->u.viewProj, v.shadowMatrix);
        for (const DrawItem& it : v.shadowCasters) {
            SetMat4(shadowProg->u.model, it.model);
            GLMesh* g = Upload(*it.mesh);
            if (it.submesh >= static_cast<int>(g->submeshes.size())) continue;
            const auto [first, count] = g->submeshes[static_cast<std::size_t>(it.submesh)];
            if (count == 0) continue;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
            ++drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    void DrawSky(const CameraView& v) {
        glUseProgram(skyProg->id);
        SetPassUniforms(*skyProg);
        const Matrix4x4 inv = viewProj.inverse();
        SetMat4(skyProg->Loc("u_invViewProj"), inv);
        SetFloat(skyProg->Loc("u_sunDisc"), v.lighting.sunDiscSize);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
        glEnable(GL_DEPTH_TEST);
    }

    void DrawLines(const std::vector<DebugLine>& lines) {
        if (lines.empty()) return;
        std::vector<float> data;
        data.reserve(lines.size() * 2 * 12);
        for (const DebugLine& l : lines) {
            for (const Vector3& p : {l.from, l.to}) {
                const float v[12] = {p.x, p.y, p.z, 0, 1, 0, 0, 0, l.color.r, l.color.g, l.color.b, l.color.a};
                data.insert(data.end(), v, v + 12);
            }
        }
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
        glUseProgram(lineProg->id);
        SetMat4(lineProg->u.viewProj, viewProj);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
        ++drawCalls;
    }

    // Draws a camera's scene into the bound target region (x, y, w, h in pixels of that target).
    void ScenePass(const CameraView& v, int x, int y, int w, int h) {
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glFrontFace(GL_CW);
        switch (static_cast<CameraClearFlags>(v.clearFlags)) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(v);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }
        glDepthMask(GL_TRUE);
        DrawItems(v.opaque);
        DrawLines(v.lines);
        DrawItems(v.transparent);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
    }

    void FullscreenTriangle() {
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
    }

    // Bloom of the lit source region (uvRect) into bloom[0]; returns false without bloom.
    bool Bloom(GLuint source, int srcW, int srcH, const PostSettings& post) {
        if (!post.enabled || !post.bloom || post.bloomIntensity <= 0) return false;
        const int levels = 5;
        if (bloom.size() < levels) bloom.resize(levels);
        int w = std::max(1, srcW / 2), h = std::max(1, srcH / 2);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(downProg->id);
        GLuint src = source;
        int sw = srcW, sh = srcH;
        int made = 0;
        for (int i = 0; i < levels; ++i) {
            if (!bloom[static_cast<std::size_t>(i)].Ensure(w, h, GL_RGBA16F, false)) return false;
            glBindFramebuffer(GL_FRAMEBUFFER, bloom[static_cast<std::size_t>(i)].fbo);
            glViewport(0, 0, w, h);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, src);
            glUniform1i(downProg->Loc("u_source"), 0);
            glUniform2f(downProg->Loc("u_texel"), 0.5f / static_cast<float>(sw), 0.5f / static_cast<float>(sh));
            glUniform1f(downProg->Loc("u_threshold"), post.bloomThreshold);
            glUniform1f(downProg->Loc("u_prefilter"), i == 0 ? 1.f : 0.f);
            FullscreenTriangle();
            src = bloom[static_cast<std::size_t>(i)].color;
            sw = w;
            sh = h;
            ++made;
            if (w <= 2 || h <= 2) break;
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        // Back up the chain, adding each blurred level onto the next larger one.
        glUseProgram(upProg->id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = made - 1; i > 0; --i) {
            const GLTarget& from = bloom[static_cast<std::size_t>(i)];
            const GLTarget& to = bloom[static_cast<std::size_t>(i - 1)];
            glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);
            glViewport(0, 0, to.width, to.height);
            glBindTexture(GL_TEXTURE_2D, from.color);
            glUniform1i(upProg->Loc("u_source"), 0);
            glUniform2f(upProg->Loc("u_texel"), 1.0f / static_cast<float>(from.width), 1.0f / static_cast<float>(from.height));
            FullscreenTriangle();
        }
        glDisable(GL_BLEND);
        return true;
    }

    // Writes the linear source (its used part) into the bound sRGB target region.
    void Composite(GLuint source, float usedU, float usedV, const PostSettings& post, bool withBloom, int x, int y, int w, int h) {
        glViewport(x, y, w, h);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(compositeProg->id);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, withBloom ? bloom[0].color : source);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(compositeProg->Loc("u_source"), 0);
        glUniform1i(compositeProg->Loc("u_bloom"), 1);
        glUniform4f(compositeProg->Loc("u_uvRect"), 0, 0, usedU, usedV);
        glUniform1f(compositeProg->Loc("u_post"), post.enabled ? 1.f : 0.f);
        glUniform1f(compositeProg->Loc("u_exposure"), post.exposure);
        glUniform1f(compositeProg->Loc("u_bloomIntensity"), withBloom ? post.bloomIntensity : 0.f);
        glUniform1f(compositeProg->Loc("u_toneMapping"), post.toneMapping ? 1.f : 0.f);
        glUniform1f(compositeProg->Loc("u_saturation"), post.saturation);
        glUniform1f(compositeProg->Loc("u_vignette"), post.vignette);
        FullscreenTriangle();
    }

    void ResolveScreen() {
        if (!final.Ensure(screenW, screenH, GL_RGBA8, false)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, final.fbo);
        if (!frameTouched) {
            glViewport(0, 0, screenW, screenH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const bool withBloom = Bloom(frame.color, frame.width, frame.height, screenPost);
        glBindFramebuffer(GL_FRAMEBUFFER, final.fbo);
        Composite(frame.color, 1, 1, screenPost, withBloom, 0, 0, screenW, screenH);
    }
};

std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(Window& window) {
    std::unique_ptr<GLRenderBackend> b(new GLRenderBackend(window));
    if (!b->impl_) return nullptr;
    return b;
}

GLRenderBackend::GLRenderBackend(Window& window) : impl_(std::make_unique<Impl>()) {
    Impl& I = *impl_;
    I.window = &window;
    const int major = epoxy_gl_version();
    if (major < 33 && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        Log::Error("OpenGL 3.3 is needed; this context offers ", major / 10, ".", major % 10);
        impl_.reset();
        return;
    }
    ++g_generation;
    g_contextAlive = true;
    I.generation = g_generation;
    Log::Info("Renderer: ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", OpenGL ",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    I.shadowProg = BuildProgram(kShadowSource, "", "shadow");
    I.skyProg = BuildProgram(kSkySource, "", "sky");
    I.lineProg = BuildProgram(kLineSource, "", "debug lines");
    I.downProg = BuildProgram(Concat(kFullscreenVertex, kDownSource), "", "bloom down");
    I.upProg = BuildProgram(Concat(kFullscreenVertex, kUpSource), "", "bloom up");
    I.compositeProg = BuildProgram(Concat(kFullscreenVertex, kCompositeSource), "", "composite");
    I.overlayProg = BuildProgram(kOverlaySource, "#define OWN_ATTRIBUTES 1\n", "overlay");
    for (auto* p : {I.shadowProg.get(), I.skyProg.get(), I.lineProg.get(), I.downProg.get(), I.upProg.get(),
                    I.compositeProg.get(), I.overlayProg.get()}) {
        if (!p->ok) {
            Log::Error("The renderer's own shaders do not build; no graphics");
            g_contextAlive = false;
            impl_.reset();
            return;
        }
    }
    glGenVertexArrays(1, &I.emptyVao);
    glGenVertexArrays(1, &I.lineVao);
    glGenBuffers(1, &I.lineVbo);
    glBindVertexArray(I.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.lineVbo);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));

    glGenVertexArrays(1, &I.overlayVao);
    glGenBuffers(1, &I.overlayVbo);
    glGenBuffers(1, &I.overlayIbo);
    glBindVertexArray(I.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.overlayIbo);
    const GLsizei ostride = sizeof(OverlayBatch::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayBatch::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayBatch::Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayBatch::Vertex, color)));
    glBindVertexArray(0);

    // A depth texture for shaders to sample when a pass has no shadows.
    glGenTextures(1, &I.dummyShadowTex);
    glBindTexture(GL_TEXTURE_2D, I.dummyShadowTex);
    const GLuint one = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GLRenderBackend::~GLRenderBackend() {
    if (!impl_) return;
    Impl& I = *impl_;
    for (auto& [k, p] : I.programs)
        if (p->id) glDeleteProgram(p->id);
    for (auto* p : {I.shadowProg.get(), I.skyProg.get(), I.lineProg.get(), I.downProg.get(), I.upProg.get(),
                    I.compositeProg.get(), I.overlayProg.get()})
        if (p && p->id) glDeleteProgram(p->id);
    I.frame.Release();
    I.final.Release();
    I.offscreen.Release();
    for (auto& b : I.bloom) b.Release();
    if (I.shadowFbo) glDeleteFramebuffers(1, &I.shadowFbo);
    if (I.shadowTex) glDeleteTextures(1, &I.shadowTex);
    glDeleteTextures(1, &I.dummyShadowTex);
    glDeleteVertexArrays(1, &I.emptyVao);
    glDeleteVertexArrays(1, &I.lineVao);
    glDeleteBuffers(1, &I.lineVbo);
    glDeleteVertexArrays(1, &I.overlayVao);
    glDeleteBuffers(1, &I.overlayVbo);
    glDeleteBuffers(1, &I.overlayIbo);
    // Objects still attached to assets belong to this context and go with it.
    g_contextAlive = false;
    ++g_generation;
}

int GLRenderBackend::drawCalls() const { return impl_->drawCalls; }

void GLRenderBackend::BeginFrame(int screenWidth, int screenHeight) {
    Impl& I = *impl_;
    I.drawCalls = 0;
    I.screenW = std::max(1, screenWidth);
    I.screenH = std::max(1, screenHeight);
    I.frameTouched = false;
    I.overlayDrawn = false;
    I.screenPost = PostSettings{};
}

void GLRenderBackend::DrawCamera(const CameraView& v) {
    Impl& I = *impl_;
    I.view = &v;
    ++I.passEpoch;
    I.viewProj = v.projection * v.view;

    // Shadow map first (it rebinds the framebuffer).
    I.shadowsThisPass = v.lighting.sunShadows && !v.shadowCasters.empty();
    if (I.shadowsThisPass) {
        I.ShadowPass(v);
        // World size of one shadow texel, from the light's orthographic scale.
        const float worldPerClip = 1.0f / std::max(1e-6f, std::fabs(v.shadowMatrix(0, 0)) + std::fabs(v.shadowMatrix(0, 1)) +
                                                              std::fabs(v.shadowMatrix(0, 2)));
        I.shadowTexel = 1.0f / static_cast<float>(I.shadowSize);
        I.shadowNormalBias = worldPerClip * 2.0f / static_cast<float>(I.shadowSize) * 1.5f;
    }
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, I.shadowsThisPass ? I.shadowTex : I.dummyShadowTex);
    glActiveTexture(GL_TEXTURE0);

    if (v.target) {
        // Into a texture: a linear scene target of the texture's size, then converted into it.
        RenderTexture& rt = *v.target;
        auto* g = dynamic_cast<GLRenderTarget*>(rt.gpu());
        if (!g || g->generation != I.generation) {
            auto fresh = std::make_unique<GLRenderTarget>();
            fresh->generation = I.generation;
            g = fresh.get();
            rt.SetGpu(std::move(fresh));
        }
        if (!g->target.Ensure(rt.width(), rt.height(), GL_RGBA8, false)) return;
        if (!I.offscreen.Ensure(rt.width(), rt.height(), GL_RGBA16F, true)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, I.offscreen.fbo);
        const int x = static_cast<int>(v.viewport.x), y = static_cast<int>(v.viewport.y);
        const int w = std::max(1, static_cast<int>(v.viewport.width)), h = std::max(1, static_cast<int>(v.viewport.height));
        I.ScenePass(v, x, y, w, h);
        const bool withBloom = I.Bloom(I.offscreen.color, rt.width(), rt.height(), v.post);
        glBindFramebuffer(GL_FRAMEBUFFER, g->target.fbo);
        I.Composite(I.offscreen.color, 1, 1, v.post, withBloom, 0, 0, rt.width(), rt.height());
        return;
    }

    // Onto the screen: every camera draws into the shared linear frame at the render scale.
    const float scale = std::clamp(v.quality.renderScale, 0.1f, 1.0f);
    const int fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(I.screenW) * scale)));
    const int fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(I.screenH) * scale)));
    if (!I.frame.Ensure(fw, fh, GL_RGBA16F, true)) return;
    if (!I.frameTouched || fw != I.frameW || fh != I.frameH) {
        I.frameW = fw;
        I.frameH = fh;
        glBindFramebuffer(GL_FRAMEBUFFER, I.frame.fbo);
        glViewport(0, 0, I.frame.width, I.frame.height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    I.frameTouched = true;
    if (v.post.enabled && !I.screenPost.enabled) I.screenPost = v.post;
    glBindFramebuffer(GL_FRAMEBUFFER, I.frame.fbo);
    const float sx = static_cast<float>(fw) / static_cast<float>(I.screenW);
    const float sy = static_cast<float>(fh) / static_cast<float>(I.screenH);
    const int x = static_cast<int>(std::lround(v.viewport.x * sx)), y = static_cast<int>(std::lround(v.viewport.y * sy));
    const int w = std::max(1, static_cast<int>(std::lround(v.viewport.width * sx)));
    const int h = std::max(1, static_cast<int>(std::lround(v.viewport.height * sy)));
    I.ScenePass(v, x, y, w, h);
}

void GLRenderBackend::DrawOverlay(const OverlayBatch& batch) {
    Impl& I = *impl_;
    I.ResolveScreen();
    I.overlayDrawn = true;
    if (batch.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, I.final.fbo);
    glViewport(0, 0, I.screenW, I.screenH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(I.overlayProg->id);
    glUniform2f(I.overlayProg->Loc("u_screen"), static_cast<float>(I.screenW), static_cast<float>(I.screenH));
    glUniform1i(I.overlayProg->Loc("u_texture"), 0);
    glBindVertexArray(I.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices().size() * sizeof(OverlayBatch::Vertex)),
                 batch.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.overlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices().size() * sizeof(std::uint32_t)),
                 batch.indices().data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayBatch::Command& c : batch.commands()) {
        if (c.indexCount == 0) continue;
        if (c.clipped) {
            const int x0 = static_cast<int>(std::floor(c.clip.xMin())), x1 = static_cast<int>(std::ceil(c.clip.xMax()));
            const int y0 = static_cast<int>(std::floor(c.clip.yMin())), y1 = static_cast<int>(std::ceil(c.clip.yMax()));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, I.screenH - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, I.TextureId(c.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++I.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

void GLRenderBackend::EndFrame() {
    Impl& I = *impl_;
    if (!I.overlayDrawn) I.ResolveScreen();
    // Show the finished picture.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, I.screenW, I.screenH, 0, 0, I.window->drawableWidth(), I.window->drawableHeight(),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    I.window->SwapBuffers();
}

namespace {
std::shared_ptr<Texture> ReadFramebuffer(GLuint fbo, int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; textures top to bottom.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> flipped(px.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &px[static_cast<std::size_t>(h - 1 - y) * row], row);
    auto t = std::make_shared<Texture>();
    t->SetPixels(w, h, std::move(flipped));
    return t;
}
} // namespace

std::shared_ptr<Texture> GLRenderBackend::ReadScreen() {
    Impl& I = *impl_;
    if (!I.final.fbo) return nullptr;
    return ReadFramebuffer(I.final.fbo, I.final.width, I.final.height);
}

std::shared_ptr<Texture> GLRenderBackend::ReadTarget(const RenderTexture& target) {
    Impl& I = *impl_;
    auto* g = dynamic_cast<GLRenderTarget*>(target.gpu());
    if (!g || g->generation != I.generation || !g->target.fbo) return nullptr;
    return ReadFramebuffer(g->target.fbo, g->target.width, g->target.height);
}

} // namespace engine
