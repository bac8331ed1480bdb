/*
 * Draws frames with OpenGL: BeginFrame resets the frame's state, DrawCamera renders a camera's
 * shadows and scene, DrawOverlay puts 2D batches on top, and EndFrame copies the final image to
 * the window and swaps. Screen cameras share one frame buffer at the render scale, while a camera
 * with a target texture draws into an offscreen buffer that is composited into the texture at
 * once. The passes communicate through Impl, so DrawCamera sets the view, matrices and shadow
 * values before ScenePass runs. The window's context has to be current throughout.
 */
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

#include "engine/render/GLRenderBackendImpl.h"
#include "engine/render/ShaderSources.h"

namespace engine {

// Goes up when a backend takes over a context and again when it is destroyed. A render target
// stamped with an older number therefore belongs to a context that is gone, and is replaced on
// drawing and refused on reading.
int g_generation = 0;
bool g_contextAlive = false;

namespace {
bool g_allowHalfFloat = true;
} // namespace

// Read once, in the constructor, to choose the scene format. A backend that already exists keeps
// its format, so call this before Create.
void GLRenderBackend::AllowHalfFloatTargets(bool allow) { g_allowHalfFloat = allow; }
bool GLRenderBackend::gles() const { return impl_->gles; }
bool GLRenderBackend::halfFloatScene() const { return impl_->sceneFormat == GL_RGBA16F; }

void GLRenderBackend::Impl::ApplyState(const Shader& s) {
    switch (s.blend()) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::AlphaBlend:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up: alpha 0.5 over an opaque pixel gives
        // 0.5 + 1 * 0.5 = 1. With the colour factors it would drop to 0.5 * 0.5 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        // Source alpha does not scale the colour here, so a fading additive surface has to darken
        // its colour itself.
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    }
    glDepthMask(s.zWrite() ? GL_TRUE : GL_FALSE);
    if (s.cull() == CullMode::Off) glDisable(GL_CULL_FACE);
    else {
        glEnable(GL_CULL_FACE);
        // Which side counts as back depends on the clockwise front face set in ScenePass.
        glCullFace(s.cull() == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// Draws the items in the given order and only changes state when the program, shader or material
// differs from the previous item's. Three items with materials A, A, B of one shader variant cost
// one program switch, one ApplyState and two SetMaterialUniforms. The list's order therefore
// decides both the cost and how transparent surfaces blend.
void GLRenderBackend::Impl::DrawItems(const std::vector<DrawItem>& items) {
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
            // Uniform values belong to a program object, so after a switch the pass and material
            // values must be sent to the new one.
            currentMat = nullptr;
            SetPassUniforms(*p);
        }
        // Tracked apart from the program: two variants of a shader are different programs but
        // share blend, depth and cull state.
        if (&sh != currentShader) {
            ApplyState(sh);
            currentShader = &sh;
        }
        if (it.material != currentMat) {
            SetMaterialUniforms(*p, *it.material);
            currentMat = it.material;
        }
        SetMat4(p->u.model, it.model);
        // A negative location means the program does not use the normal matrix, so working it out
        // would be wasted.
        if (p->u.normalMatrix >= 0) {
            float nm[9];
            NormalMatrix(it.model, nm);
            glUniformMatrix3fv(p->u.normalMatrix, 1, GL_FALSE, nm);
        }
        SetFloat(p->u.receiveShadows, it.receiveShadows && sh.receivesShadows() ? 1.f : 0.f);
        GLMesh* g = Upload(*it.mesh);
        // An item naming a submesh the mesh does not have is skipped, as is an empty one.
        if (it.submesh >= static_cast<int>(g->submeshes.size())) continue;
        const auto [first, count] = g->submeshes[static_cast<std::size_t>(it.submesh)];
        if (count == 0) continue;
        // The last argument is a byte offset into the bound index buffer, not an address: first =
        // 6 gives 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
        ++drawCalls;
    }
}

// Renders the casters' depth as seen from the light. It leaves the shadow framebuffer and viewport
// set, so the caller has to bind its own target afterwards.
void GLRenderBackend::Impl::ShadowPass(const CameraView& v) {
    EnsureShadowMap(std::clamp(v.quality.shadowMapSize, 256, 4096));
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys both the scissor rectangle and the depth mask, so a leftover scissor or a mask
    // that is off would keep old depths in the map.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled offset keeps lit faces from shadowing themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    // Triangles are written whichever way they face, so open sheets cast a shadow from both sides.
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
    // Left on, the offset would also shift the depths of the scene's own triangles.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GLRenderBackend::Impl::DrawSky(const CameraView& v) {
    glUseProgram(skyProg->id);
    SetPassUniforms(*skyProg);
    const Matrix4x4 inv = viewProj.inverse();
    SetMat4(skyProg->Loc("u_invViewProj"), inv);
    SetFloat(skyProg->Loc("u_sunDisc"), v.lighting.sunDiscSize);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The core profile needs a vertex array bound even when no attributes are read; the shader
    // gets its three vertices without any buffer.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    // DrawItems does not turn the depth test on itself, so it has to be restored here. Depth
    // writes stay off until ScenePass enables them again.
    glEnable(GL_DEPTH_TEST);
}

void GLRenderBackend::Impl::DrawLines(const std::vector<DebugLine>& lines) {
    if (lines.empty()) return;
    // Depth-tested lines first, then the on-top ones.
    std::vector<float> data;
    data.reserve(lines.size() * 2 * 12);
    // Counts the depth-tested lines, which also marks where the on-top ones start. With 5 lines of
    // which 2 are on top, tested is 3: the first draw takes vertices 0 to 5, the second starts at
    // vertex 6 and takes 4.
    std::size_t tested = 0;
    for (bool onTop : {false, true})
        for (const DebugLine& l : lines) {
            if (l.onTop != onTop) continue;
            tested += onTop ? 0 : 1;
            for (const Vector3& p : {l.from, l.to}) {
                // Must match the layout set for lineVao in the constructor: position in floats 0
                // to 2, colour in floats 8 to 11. The five values between are not read by that
                // vertex array.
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
    // Lines leave no depth behind, so transparent surfaces drawn after them are not cut out where
    // a line passes in front.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    if (tested > 0) {
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(tested * 2));
        ++drawCalls;
    }
    if (tested < lines.size()) {
        glDisable(GL_DEPTH_TEST);
        glDrawArrays(GL_LINES, static_cast<GLint>(tested * 2), static_cast<GLsizei>((lines.size() - tested) * 2));
        glEnable(GL_DEPTH_TEST);
        ++drawCalls;
    }
}

// Draws a camera's scene into the bound target region (x, y, w, h in pixels of that target).
void GLRenderBackend::Impl::ScenePass(const CameraView& v, int x, int y, int w, int h) {
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, only the scissor does. Without it, a camera drawing to
    // a corner would wipe the picture of the cameras before it.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Triangles are front-facing when wound clockwise; the culling chosen in ApplyState relies on
    // this.
    glFrontFace(GL_CW);
    switch (static_cast<CameraClearFlags>(v.clearFlags)) {
    case CameraClearFlags::Skybox:
        // Colour is not cleared, since the sky is painted in its place.
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawSky(v);
        break;
    case CameraClearFlags::SolidColor:
        // The background's own alpha is ignored and the target is cleared as opaque.
        glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    // DrawSky leaves depth writes off.
    glDepthMask(GL_TRUE);
    // Opaque items come first to fill the depth buffer, which then hides the tested lines and
    // transparent items behind them. Transparent items come last because they blend with what is
    // already there.
    DrawItems(v.opaque);
    DrawLines(v.lines);
    DrawItems(v.transparent);
    // A transparent shader may have left depth writes off, and later depth clears would then do
    // nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(Window& window) {
    std::unique_ptr<GLRenderBackend> b(new GLRenderBackend(window));
    // The constructor signals failure by an empty impl_. Other methods use impl_ unchecked, so
    // such an object must not get out.
    if (!b->impl_) return nullptr;
    return b;
}

GLRenderBackend::GLRenderBackend(Window& window) : impl_(std::make_unique<Impl>()) {
    Impl& I = *impl_;
    I.window = &window;
    // Ten times the major version plus the minor: 33 stands for 3.3.
    const int version = epoxy_gl_version();
    I.gles = !epoxy_is_desktop_gl();
    // ES needs 3.0. Desktop GL needs 3.3, or an older version with the ES3 compatibility
    // extension, so 3.2 with that extension passes.
    if (I.gles ? version < 30 : version < 33 && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        Log::Error(I.gles ? "OpenGL ES 3.0" : "OpenGL 3.3", " is needed; this context offers ", version / 10, ".", version % 10);
        impl_.reset();
        return;
    }
    // Desktop GL renders into half floats by itself; ES only with an extension (ES 3.2 and
    // EXT_color_buffer_float include it). Without it the scene stays in 8 bits a channel: no
    // highlights above white for bloom, the rest looks the same.
    const bool halfFloat = !I.gles || epoxy_has_gl_extension("GL_EXT_color_buffer_half_float") ||
                           epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    I.sceneFormat = halfFloat && g_allowHalfFloat ? GL_RGBA16F : GL_RGBA8;
    // Anisotropic filtering keeps ground textures sharp and calm at grazing angles; the extension
    // has one name on desktop GL and ES, and desktop GL 4.6 has it built in.
    if ((!I.gles && version >= 46) || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
        // Capped at 8 even where the driver offers more: 16 becomes 8.
        I.maxAnisotropy = std::clamp(most, 1.0f, 8.0f);
    }
    ++g_generation;
    g_contextAlive = true;
    I.generation = g_generation;
    Log::Info("Renderer: ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", ",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)), ", scene colour in ",
              I.sceneFormat == GL_RGBA16F ? "half floats" : "8 bits (no half-float targets)", ", anisotropy ",
              I.maxAnisotropy);

    I.shadowProg = BuildProgram(I.gles, glsl::kShadowSource, "", "shadow");
    I.skyProg = BuildProgram(I.gles, glsl::kSkySource, "", "sky");
    I.lineProg = BuildProgram(I.gles, glsl::kLineSource, "", "debug lines");
    I.downProg = BuildProgram(I.gles, Concat(glsl::kFullscreenVertex, glsl::kDownSource), "", "bloom down");
    I.upProg = BuildProgram(I.gles, Concat(glsl::kFullscreenVertex, glsl::kUpSource), "", "bloom up");
    I.compositeProg = BuildProgram(I.gles, Concat(glsl::kFullscreenVertex, glsl::kCompositeSource), "", "composite");
    I.overlayProg = BuildProgram(I.gles, glsl::kOverlaySource, "#define OWN_ATTRIBUTES 1\n", "overlay");
    for (auto* p : {I.shadowProg.get(), I.skyProg.get(), I.lineProg.get(), I.downProg.get(), I.upProg.get(),
                    I.compositeProg.get(), I.overlayProg.get()}) {
        if (!p->ok) {
            Log::Error("The renderer's own shaders do not build; no graphics");
            // With impl_ empty the destructor returns early and would not clear the flag, so it is
            // cleared here.
            g_contextAlive = false;
            impl_.reset();
            return;
        }
    }
    glGenVertexArrays(1, &I.emptyVao);
    glGenVertexArrays(1, &I.lineVao);
    glGenBuffers(1, &I.lineVbo);
    // The vertex array remembers the attribute layout and the buffer each attribute reads from, so
    // drawing only needs to bind it again. The buffer must be bound before glVertexAttribPointer,
    // which captures it.
    glBindVertexArray(I.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.lineVbo);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(3);
    // Colour starts 8 floats (32 bytes) into a vertex of 48 bytes, as DrawLines packs it.
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));

    glGenVertexArrays(1, &I.overlayVao);
    glGenBuffers(1, &I.overlayVbo);
    glGenBuffers(1, &I.overlayIbo);
    glBindVertexArray(I.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.overlayVbo);
    // The index buffer binding is stored in the vertex array, so it has to be made while
    // overlayVao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.overlayIbo);
    const GLsizei ostride = sizeof(OverlayBatch::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayBatch::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayBatch::Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ostride, reinterpret_cast<void*>(offsetof(OverlayBatch::Vertex, color)));
    // Unbound so that a later index buffer binding does not end up in the overlay's vertex array.
    glBindVertexArray(0);

    // A depth texture for shaders to sample when a pass has no shadows.
    glGenTextures(1, &I.dummyShadowTex);
    glBindTexture(GL_TEXTURE_2D, I.dummyShadowTex);
    // All bits set is depth 1.0, the far end, so with the default comparison any depth from 0 to 1
    // passes and the surface counts as lit.
    const GLuint one = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // The texture has a single level. The default minifying filter expects mipmaps and would leave
    // it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Needs the context to be current still, as the delete calls act on it. After a failed
// construction there is nothing to release.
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
    // At least 1, because DrawCamera divides by the screen size and a minimised window may report
    // 0.
    I.screenW = std::max(1, screenWidth);
    I.screenH = std::max(1, screenHeight);
    // Makes the frame's first screen camera clear the shared buffer.
    I.frameTouched = false;
    I.overlayDrawn = false;
    I.screenPost = PostSettings{};
}

void GLRenderBackend::DrawCamera(const CameraView& v) {
    Impl& I = *impl_;
    // Only the address is kept, so the pointer is good just for the duration of this call.
    I.view = &v;
    ++I.passEpoch;
    // The view is applied first, then the projection.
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
    // Back to unit 0, so that later texture bindings do not replace the shadow map on its unit.
    glActiveTexture(GL_TEXTURE0);

    if (v.target) {
        // Into a texture: a linear scene target of the texture's size, then converted into it.
        RenderTexture& rt = *v.target;
        auto* g = dynamic_cast<GLRenderTarget*>(rt.gpu());
        // The texture owns its GPU side. It is made on first use and made again if it came from
        // another context or is of another type.
        if (!g || g->generation != I.generation) {
            auto fresh = std::make_unique<GLRenderTarget>();
            fresh->generation = I.generation;
            // Taken before the move, which leaves fresh empty.
            g = fresh.get();
            rt.SetGpu(std::move(fresh));
        }
        if (!g->target.Ensure(rt.width(), rt.height(), GL_RGBA8, false)) return;
        if (!I.offscreen.Ensure(rt.width(), rt.height(), I.sceneFormat, true)) return;
        // Needed even when the target has not changed, because ShadowPass and Ensure may have
        // bound another framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, I.offscreen.fbo);
        // Viewport values are already pixels of the texture; the render scale does not apply here.
        const int x = static_cast<int>(v.viewport.x), y = static_cast<int>(v.viewport.y);
        const int w = std::max(1, static_cast<int>(v.viewport.width)), h = std::max(1, static_cast<int>(v.viewport.height));
        I.ScenePass(v, x, y, w, h);
        const bool withBloom = I.Bloom(I.offscreen.color, rt.width(), rt.height(), v.post);
        glBindFramebuffer(GL_FRAMEBUFFER, g->target.fbo);
        // Converts the whole texture, not only the camera's viewport.
        I.Composite(I.offscreen.color, 1, 1, v.post, withBloom, 0, 0, rt.width(), rt.height());
        return;
    }

    // Onto the screen: every camera draws into the shared linear frame at the render scale.
    const float scale = std::clamp(v.quality.renderScale, 0.1f, 1.0f);
    // A render scale of 0.5 on a 1920 x 1080 screen gives a 960 x 540 frame.
    const int fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(I.screenW) * scale)));
    const int fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(I.screenH) * scale)));
    if (!I.frame.Ensure(fw, fh, I.sceneFormat, true)) return;
    // Only the first screen camera of a frame, or a change of size, clears everything. Later
    // cameras keep the picture, so one that clears depth alone draws over the earlier ones.
    if (!I.frameTouched || fw != I.frameW || fh != I.frameH) {
        I.frameW = fw;
        I.frameH = fh;
        glBindFramebuffer(GL_FRAMEBUFFER, I.frame.fbo);
        glViewport(0, 0, I.frame.width, I.frame.height);
        // A leftover scissor rectangle would limit the clear to part of the frame.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    I.frameTouched = true;
    // Cameras share this frame and it has one set of post settings: those of the first camera that
    // has them enabled.
    if (v.post.enabled && !I.screenPost.enabled) I.screenPost = v.post;
    glBindFramebuffer(GL_FRAMEBUFFER, I.frame.fbo);
    // Taken from the rounded sizes rather than from scale, so a viewport as wide as the screen
    // comes out exactly fw wide. At half scale, a right-hand viewport with x = 960 and width 960
    // becomes x = 480 and width 480.
    const float sx = static_cast<float>(fw) / static_cast<float>(I.screenW);
    const float sy = static_cast<float>(fh) / static_cast<float>(I.screenH);
    const int x = static_cast<int>(std::lround(v.viewport.x * sx)), y = static_cast<int>(std::lround(v.viewport.y * sy));
    const int w = std::max(1, static_cast<int>(std::lround(v.viewport.width * sx)));
    const int h = std::max(1, static_cast<int>(std::lround(v.viewport.height * sy)));
    I.ScenePass(v, x, y, w, h);
}

// Draws at full screen resolution into the final image, whatever the render scale, so 2D content
// stays sharp.
void GLRenderBackend::DrawOverlay(const OverlayBatch& batch) {
    Impl& I = *impl_;
    I.ResolveScreen();
    // Set before the early return: an empty batch has still resolved the screen, and EndFrame must
    // not do it again.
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
    // Commands are drawn in order without a depth test, so later ones cover earlier ones.
    for (const OverlayBatch::Command& c : batch.commands()) {
        if (c.indexCount == 0) continue;
        if (c.clipped) {
            // Rounded outwards so that partly covered pixels are kept: 10.4 to 20.2 becomes 10 to
            // 21.
            const int x0 = static_cast<int>(std::floor(c.clip.xMin())), x1 = static_cast<int>(std::ceil(c.clip.xMax()));
            const int y0 = static_cast<int>(std::floor(c.clip.yMin())), y1 = static_cast<int>(std::ceil(c.clip.yMax()));
            glEnable(GL_SCISSOR_TEST);
            // Clip rectangles count y from the top, glScissor from the bottom: on a 1080 high
            // screen, y from 100 to 300 becomes a scissor at 780 with height 200. Negative sizes
            // are a GL error, so a reversed rectangle becomes empty and draws nothing.
            glScissor(x0, I.screenH - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            // Otherwise the previous command's clip would carry over to this one.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, I.TextureId(c.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++I.drawCalls;
    }
    // The scissor also limits blits, so left on it would crop the copy to the window in EndFrame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

void GLRenderBackend::EndFrame() {
    Impl& I = *impl_;
    // DrawOverlay has already resolved the screen if it ran; doing it again would lose what it
    // drew.
    if (!I.overlayDrawn) I.ResolveScreen();
    // Show the finished picture.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Stretches the image when the window's drawable size differs from the size given to
    // BeginFrame, with linear filtering.
    glBlitFramebuffer(0, 0, I.screenW, I.screenH, 0, 0, I.window->drawableWidth(), I.window->drawableHeight(),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    I.window->SwapBuffers();
}

std::shared_ptr<Texture> GLRenderBackend::ReadScreen() {
    Impl& I = *impl_;
    // There is no picture to read until the final target has been created.
    if (!I.final.fbo) return nullptr;
    return ReadFramebuffer(I.final.fbo, I.final.width, I.final.height);
}

std::shared_ptr<Texture> GLRenderBackend::ReadTarget(const RenderTexture& target) {
    Impl& I = *impl_;
    auto* g = dynamic_cast<GLRenderTarget*>(target.gpu());
    // Null when this backend has not drawn into the texture yet, or when its GPU side comes from
    // an earlier context.
    if (!g || g->generation != I.generation || !g->target.fbo) return nullptr;
    return ReadFramebuffer(g->target.fbo, g->target.width, g->target.height);
}

} // namespace engine
