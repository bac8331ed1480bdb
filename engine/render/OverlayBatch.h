#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Texture;

// Screen-space drawing for the UI: textured, tinted quads and triangles in window pixels
// (origin at the top-left corner, y down). Everything submitted during a frame is drawn in
// submission order after all cameras, alpha blended (straight alpha), optionally clipped to a
// pixel rectangle, and then the list is cleared. Main thread only.
class OverlayBatch {
public:
    // One overlay vertex: window pixels, texture coordinates (v = 0 at the top row of the
    // texture), colour multiplied with the texel.
    struct Vertex {
        Vector2 position;
        Vector2 uv;
        Color color;
    };
    // A run of triangles sharing texture and clip rectangle (engine use).
    struct Command {
        const Texture* texture = nullptr;  // nullptr draws plain colour
        bool clipped = false;
        Rect clip;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    static OverlayBatch& Instance();

    // A quad covering screenPixels, sampling the uv rectangle of the texture (normalised, origin at
    // the texture's top-left, so Rect(0, 0, 1, 1) is the whole texture), times color. A null texture
    // draws plain colour. A clip rectangle (window pixels) cuts everything outside it.
    // The texture must stay alive until the frame is drawn.
    void AddQuad(const Rect& screenPixels, const Rect& uv, const Texture* texture, const Color& color,
                 const Rect* clip = nullptr);
    // Triangles from a vertex list and three indices per triangle (radial fills, outlines).
    // Indices outside the list are refused with an error.
    void AddTriangles(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
                      const Texture* texture, const Rect* clip = nullptr);

    // What was submitted this frame (the renderer reads it, tests too).
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<Command>& commands() const { return commands_; }
    int quadCount() const { return quads_; }
    bool empty() const { return commands_.empty(); }
    // Forgets everything submitted (the renderer calls it after drawing).
    void Clear();

private:
    Command& CommandFor(const Texture* texture, const Rect* clip);

    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Command> commands_;
    int quads_ = 0;
};

} // namespace engine
