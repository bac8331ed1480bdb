/*
 * Turns the linear scene colour into the sRGB picture in `final`. ResolveScreen runs the chain:
 * Bloom shrinks the scene through ever smaller targets and sums them back into bloom[0], then
 * Composite blends scene and bloom with exposure, tone mapping and the other post settings. Each
 * step is a full-screen draw that sets its own program, viewport and blend state, while the
 * framebuffer for Composite must be bound by its caller.
 */
#include "engine/render/GLRenderBackendImpl.h"

#include "engine/render/Camera.h"

namespace engine {

// The core profile refuses to draw without a bound vertex array, even when no buffer feeds the
// vertices. Program, target, viewport and textures must be set before the call.
void GLRenderBackend::Impl::FullscreenTriangle() {
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
}

// Bloom of the lit source region (uvRect) into bloom[0]; returns false without bloom.
bool GLRenderBackend::Impl::Bloom(GLuint source, int srcW, int srcH, const PostSettings& post) {
    if (!post.enabled || !post.bloom || post.bloomIntensity <= 0) return false;
    const int levels = 5;
    if (bloom.size() < levels) bloom.resize(levels);
    // Each level halves the one before, never below one pixel: a 1280 x 720 source gives 640 x
    // 360, 320 x 180, 160 x 90, 80 x 45 and 40 x 22.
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
        if (!bloom[static_cast<std::size_t>(i)].Ensure(w, h, sceneFormat, false)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, bloom[static_cast<std::size_t>(i)].fbo);
        glViewport(0, 0, w, h);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, src);
        glUniform1i(downProg->Loc("u_source"), 0);
        // Half a texel of the texture being read, not of the level being written, so sw and sh
        // trail w and h by one step.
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
    // Additive blending keeps what the way down left in each level, so these targets must not be
    // cleared first.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // With five levels made, 4 is added to 3, then 3 to 2, down to 1 into 0; a single level skips
    // the loop and is used as it is.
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
void GLRenderBackend::Impl::Composite(GLuint source, float usedU, float usedV, const PostSettings& post, bool withBloom, int x, int y, int w, int h) {
    glViewport(x, y, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(compositeProg->id);
    glActiveTexture(GL_TEXTURE1);
    // Without bloom the sampler still gets a valid texture, and the zero intensity below goes with
    // it.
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

void GLRenderBackend::Impl::ResolveScreen() {
    if (!final.Ensure(screenW, screenH, GL_RGBA8, false)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, final.fbo);
    if (!frameTouched) {
        glViewport(0, 0, screenW, screenH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const bool withBloom = Bloom(frame.color, frame.width, frame.height, screenPost);
    // Bloom leaves one of its own levels bound, so the output has to be bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, final.fbo);
    Composite(frame.color, 1, 1, screenPost, withBloom, 0, 0, screenW, screenH);
}

} // namespace engine
