/*
 * Compiles shader source into GL programs and feeds them their uniforms. ProgramFor builds one
 * program per shader and keyword mask through BuildProgram, records where the shader's properties
 * live, and caches the result. For drawing, SetPassUniforms uploads camera, light, shadow and fog
 * values once per pass and program, and SetMaterialUniforms uploads the values of a material. Both
 * write to the program in use, so glUseProgram has to come before them.
 */
#include "engine/render/GLRenderBackendImpl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture.h"

namespace engine {

// Returns 0 after logging the driver's message when compilation fails; otherwise the caller owns
// the shader object and must delete it.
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

// Both spellings end up with one underscore after KW: "_FOO" and "FOO" each become KW_FOO.
std::string KeywordMacro(const std::string& keyword) {
    return keyword.empty() || keyword[0] != '_' ? "KW_" + keyword : "KW" + keyword;
}

// The result is never null: on failure `ok` stays false and the error has been logged. On success
// the new program is left in use, which ProgramFor relies on to set its samplers.
std::unique_ptr<GLProgram> BuildProgram(bool gles, const std::string& body, const std::string& defines, const std::string& what) {
    auto prog = std::make_unique<GLProgram>();
    // GLSL wants the #version line ahead of all other code, so it leads and the defines follow,
    // where both the prelude and the body can test them.
    const std::string head = std::string(gles ? glsl::kVersionEs : glsl::kVersionCore) + "#define MAX_LIGHTS " +
                             std::to_string(kMaxLights) + "\n" + defines;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, head + "#define VERTEX 1\n" + glsl::kPrelude + body, what);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, head + "#define FRAGMENT 1\n" + glsl::kPrelude + body, what);
    // One stage may have compiled although the other failed, so each is released on its own.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return prog;
    }
    prog->id = glCreateProgram();
    glAttachShader(prog->id, vs);
    glAttachShader(prog->id, fs);
    glLinkProgram(prog->id);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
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
    // A uniform that the shader lacks, or that the linker dropped as unused, gives -1, which the
    // setters below skip.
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
    // Sampler units are stored in the program, so setting this once is enough as long as the
    // shadow map is bound to kShadowUnit.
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
    // GL_FALSE passes the 16 floats on as they lie, column after column.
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
    // With a scale of (2, 1, 1) the result is the diagonal (0.5, 1, 1), which keeps normals
    // perpendicular to the stretched surface but changes their length.
    const Matrix4x4 it = m.inverse().transpose();
    // Drops the fourth row and column: column 1, row 2 moves from index 6 to index 5.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.m[c * 4 + r];
}

// Failed builds are cached as well, so a broken shader is compiled and logged once for each mask;
// callers have to check `ok`.
GLProgram* GLRenderBackend::Impl::ProgramFor(const Shader& shader, std::uint32_t mask) {
    auto key = std::make_pair(shader.serial(), mask);
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.get();
    std::string defines;
    // Bit i of the mask switches on keyword i: a mask of 5 defines keywords 0 and 2.
    for (std::size_t i = 0; i < shader.keywords().size(); ++i)
        if (mask & (1u << i)) defines += "#define " + KeywordMacro(shader.keywords()[i]) + " 1\n";
    auto prog = BuildProgram(gles, shader.source(), defines, shader.name());
    if (prog->ok) {
        int unit = 0;
        for (const ShaderProperty& p : shader.properties()) {
            const GLint loc = prog->Loc(p.name.c_str());
            // Properties the program does not use get no entry and take up no texture unit.
            if (loc < 0) continue;
            GLProgram::Prop pr{p.id, p.type, loc, -1};
            if (p.type == ShaderPropertyType::Texture) {
                // Units are handed out from 0 in property order and stored in the program now, so
                // drawing only has to bind textures to them.
                pr.unit = unit++;
                glUniform1i(loc, pr.unit);
            }
            prog->props.push_back(pr);
        }
    }
    // Taken before the move; the pointer stays valid as the map grows, because the entry owns the
    // program on the heap.
    GLProgram* raw = prog.get();
    programs.emplace(key, std::move(prog));
    return raw;
}

void GLRenderBackend::Impl::SetPassUniforms(GLProgram& p) {
    // Uniform values stay in a program between draws, so one upload per pass is enough. passEpoch
    // starts at 1 and frameEpoch at 0, so a new program never skips its first upload. `view` must
    // be set by then.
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
    // The shader arrays hold kMaxLights entries: with 12 lights the first 8 are sent and the rest
    // are ignored.
    const int n = std::min(static_cast<int>(L.lightPositions.size()), kMaxLights);
    if (p.u.lightCount >= 0) glUniform1i(p.u.lightCount, n);
    // Guards the [0] below against empty vectors. Colours and spots must have at least n entries
    // too, as they run parallel to the positions.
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

void GLRenderBackend::Impl::SetMaterialUniforms(GLProgram& p, const Material& m) {
    for (const GLProgram::Prop& pr : p.props) {
        switch (pr.type) {
        case ShaderPropertyType::Float:
        case ShaderPropertyType::Int:
            // Int properties are sent as floats as well, so the shader has to declare them as
            // float.
            glUniform1f(pr.location, m.GetFloat(pr.id));
            break;
        case ShaderPropertyType::Color: {
            const Color c = m.GetColor(pr.id);
            // Lighting works on linear values, so the colour channels are converted while alpha
            // goes through unchanged.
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
            // The unit is selected before TextureId runs, because an upload in there binds the
            // texture to whichever unit is active.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pr.unit));
            glBindTexture(GL_TEXTURE_2D, TextureId(t.get()));
            break;
        }
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

} // namespace engine
