#pragma once
// The OpenGL backend's inner parts, shared by its source files (engine/render only): graphics
// objects attached to assets, compiled programs, and the backend's state.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/GLRenderBackend.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Shader.h"

namespace engine {

class Material;
class Mesh;
class Texture;
class Window;

// Bumped whenever a context goes away: graphics objects of an older generation died with it.
extern int g_generation;
extern bool g_contextAlive;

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
    void Release();
    // (Re)makes the target when the size or format differ. False when incomplete.
    bool Ensure(int w, int h, GLenum fmt, bool withDepth);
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

GLuint CompileStage(GLenum stage, const std::string& src, const std::string& what);
std::string KeywordMacro(const std::string& keyword);
// Builds a program from the prelude and a body for the context's GLSL dialect (3.30 core or
// ES 3.00); `defines` are extra #define lines.
std::unique_ptr<GLProgram> BuildProgram(bool gles, const std::string& body, const std::string& defines, const std::string& what);
std::string Concat(const char* a, const char* b);
void SetMat4(GLint loc, const Matrix4x4& m);
void SetVec3(GLint loc, const Vector3& v);
void SetFloat(GLint loc, float f);
// Inverse transpose of the upper 3x3 (normals under scale).
void NormalMatrix(const Matrix4x4& m, float out[9]);
// The framebuffer's pixels as a texture (rows top to bottom).
std::shared_ptr<Texture> ReadFramebuffer(GLuint fbo, int w, int h);

// -------------------------------------------------------------------------------------------------

struct GLRenderBackend::Impl {
    Window* window = nullptr;
    bool gles = false;
    GLenum sceneFormat = GL_RGBA16F;  // linear scene colour: half floats, or 8 bits without them
    float maxAnisotropy = 1.0f;  // mipmapped textures sample up to this many taps (1: no extension)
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

    // --- Graphics objects of assets (resources) ---
    GLMesh* Upload(const Mesh& mesh);
    GLuint TextureId(const Texture* t);
    void EnsureShadowMap(int size);

    // --- Programs and their uniforms ---
    GLProgram* ProgramFor(const Shader& shader, std::uint32_t mask);
    void SetPassUniforms(GLProgram& p);
    void SetMaterialUniforms(GLProgram& p, const Material& m);

    // --- Scene passes ---
    void ApplyState(const Shader& s);
    void DrawItems(const std::vector<DrawItem>& items);
    void ShadowPass(const CameraView& v);
    void DrawSky(const CameraView& v);
    void DrawLines(const std::vector<DebugLine>& lines);
    // Draws a camera's scene into the bound target region (x, y, w, h in pixels of that target).
    void ScenePass(const CameraView& v, int x, int y, int w, int h);

    // --- Post chain: bloom, composite, screen resolve ---
    void FullscreenTriangle();
    // Bloom of the lit source region (uvRect) into bloom[0]; returns false without bloom.
    bool Bloom(GLuint source, int srcW, int srcH, const PostSettings& post);
    // Writes the linear source (its used part) into the bound sRGB target region.
    void Composite(GLuint source, float usedU, float usedV, const PostSettings& post, bool withBloom, int x, int y, int w, int h);
    void ResolveScreen();
};

} // namespace engine
