/*
 * Creates the GL objects behind meshes, textures and render targets and keeps them up to date.
 * Upload and TextureId find the object attached to an asset, make a new one when it is absent or
 * belongs to another context generation, and send the data again when the asset's version has
 * moved on. The asset owns that object, so the pointers returned here are borrowed. GLTarget and
 * EnsureShadowMap manage framebuffers that are remade when their size changes, and ReadFramebuffer
 * copies pixels back into a Texture.
 */
#include "engine/render/GLRenderBackendImpl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

// Zeroing the names makes a second call harmless and forces the next Ensure to build from scratch.
void GLTarget::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    width = height = 0;
}


// Remaking a target loses its contents and leaves its framebuffer bound, whereas a match changes
// no binding. Callers therefore bind `fbo` themselves afterwards.
bool GLTarget::Ensure(int w, int h, GLenum fmt, bool withDepth) {
    if (fbo && w == width && h == height && fmt == format) return true;
    Release();
    width = w;
    height = h;
    format = fmt;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    // The pixel type has to suit the internal format even though no data is passed, since OpenGL
    // ES checks the combination.
    const GLenum type = fmt == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(fmt), w, h, 0, GL_RGBA, type, nullptr);
    // The default minification filter expects mipmaps; this texture has none and could not be
    // sampled without this setting.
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


// Returns with the mesh's vertex array bound, whether or not anything was sent, and the mesh keeps
// ownership.
GLMesh* GLRenderBackend::Impl::Upload(const Mesh& mesh) {
    auto* g = dynamic_cast<GLMesh*>(mesh.gpu());
    // The cast gives null when nothing is attached yet. An object from another generation holds
    // names that mean nothing in this context, so it is replaced rather than refilled.
    if (!g || g->generation != generation) {
        auto fresh = std::make_unique<GLMesh>();
        fresh->generation = generation;
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(1, &fresh->vbo);
        glGenBuffers(1, &fresh->ibo);
        glBindVertexArray(fresh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo);
        // The vertex array remembers this binding, which is why the index upload further down
        // needs no bind of its own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ibo);
        // One vertex is 12 floats, 48 bytes: position at byte 0, normal at 12, texture coordinate
        // at 24 and colour at 32.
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
        // This also brings back the mesh's own index buffer; otherwise new indices would land in
        // the buffer of another mesh.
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
            // An optional array counts only when it has one entry per vertex; otherwise the normal
            // points up, the texture coordinate is zero and the colour is white.
            if (nr.size() == n) { d[3] = nr[i].x; d[4] = nr[i].y; d[5] = nr[i].z; }
            else { d[3] = 0; d[4] = 1; d[5] = 0; }
            if (uv.size() == n) { d[6] = uv[i].x; d[7] = uv[i].y; }
            else { d[6] = 0; d[7] = 0; }
            if (col.size() == n) { d[8] = col[i].r; d[9] = col[i].g; d[10] = col[i].b; d[11] = col[i].a; }
            else { d[8] = d[9] = d[10] = d[11] = 1; }
        }
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
        const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
        // Dynamic meshes keep their largest storage so far, while static ones are always allocated
        // to the exact size.
        if (data.size() > g->vertexCapacity || !mesh.isDynamic()) {
            glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), usage);
            g->vertexCapacity = data.size();
        } else {
            // Asking for storage anew with null lets the driver hand out fresh memory instead of
            // waiting for draws that still read the old. A mesh that went from 100 to 80 vertices
            // asks for 1200 floats again and fills 960.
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
            // The start is the number of indices gathered so far: submeshes of 36 and 12 indices
            // are stored as (0, 36) and (36, 12).
            g->submeshes.emplace_back(static_cast<std::uint32_t>(idx.size()), static_cast<std::uint32_t>(t.size()));
            for (int i : t) idx.push_back(static_cast<std::uint32_t>(i));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(), usage);
        g->indexCapacity = idx.size();
    }
    return g;
}

// A null texture stands for plain white. The returned texture is bound only as a side effect of an
// upload, so callers must bind it themselves.
GLuint GLRenderBackend::Impl::TextureId(const Texture* t) {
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
        // A size of zero is raised to one pixel, and without pixels the storage is allocated with
        // undefined contents.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t->width()), std::max(1, t->height()), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, t->pixels().empty() ? nullptr : t->pixels().data());
        const bool mips = t->mipmaps();
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        const GLint mag = t->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        // Point filtering reads the full-size level even when mipmaps exist.
        const GLint min = t->filterMode() == FilterMode::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        // Set back to 1 without mipmaps, because the texture object keeps the value from an
        // earlier upload.
        if (maxAnisotropy > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, mips ? maxAnisotropy : 1.0f);
        const GLint wrap = t->wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return g->tex;
}

void GLRenderBackend::Impl::EnsureShadowMap(int size) {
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
    // Lookups return the result of a depth comparison instead of the depth: 1 where the reference
    // is no farther than the stored depth, 0 behind it. The shader has to read it through a shadow
    // sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; desktop GL
    // 3.3 would otherwise call the framebuffer incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Shadow map target is incomplete");
}

std::shared_ptr<Texture> ReadFramebuffer(GLuint fbo, int w, int h) {
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; textures top to bottom.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> flipped(px.size());
    // With three rows, output row 0 comes from row 2, row 1 stays and row 2 comes from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &px[static_cast<std::size_t>(h - 1 - y) * row], row);
    auto t = std::make_shared<Texture>();
    t->SetPixels(w, h, std::move(flipped));
    return t;
}

} // namespace engine
