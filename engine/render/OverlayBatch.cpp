/*
 * Gathers overlay geometry into one vertex list and one index list, cut into commands that each
 * cover an unbroken index range. AddQuad and AddTriangles get their command from CommandFor first
 * and append indices afterwards, because a new command takes the current index count as its
 * firstIndex. Clear empties the lists together, as commands and indices refer into the others.
 */
#include "engine/render/OverlayBatch.h"

#include "engine/core/Log.h"

namespace engine {

OverlayBatch& OverlayBatch::Instance() {
    static OverlayBatch batch;
    return batch;
}

OverlayBatch::Command& OverlayBatch::CommandFor(const Texture* texture, const Rect* clip) {
    if (!commands_.empty()) {
        Command& last = commands_.back();
        // Only the last command can grow, which keeps submission order and unbroken ranges:
        // textures A, A, B, A give three commands.
        const bool sameClip = last.clipped == (clip != nullptr) && (!clip || last.clip == *clip);
        if (last.texture == texture && sameClip) return last;
    }
    Command c;
    c.texture = texture;
    c.clipped = clip != nullptr;
    if (clip) c.clip = *clip;
    c.firstIndex = static_cast<std::uint32_t>(indices_.size());
    commands_.push_back(c);
    return commands_.back();
}

void OverlayBatch::AddQuad(const Rect& r, const Rect& uv, const Texture* texture, const Color& color, const Rect* clip) {
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;  // fully clipped
    Command& c = CommandFor(texture, clip);
    // Indices count from the start of the whole list: with 8 vertices stored, this quad uses 8, 9,
    // 10 and 8, 10, 11.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.push_back({{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, color});
    vertices_.push_back({{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, color});
    vertices_.push_back({{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, color});
    vertices_.push_back({{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, color});
    const std::uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices_.insert(indices_.end(), idx, idx + 6);
    c.indexCount += 6;
    ++quads_;
}

void OverlayBatch::AddTriangles(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
                                const Texture* texture, const Rect* clip) {
    if (indices.size() % 3 != 0) {
        Log::Error("Overlay triangles: ", indices.size(), " indices is not a whole number of triangles");
        return;
    }
    // Checking every index before appending leaves the batch unchanged when a call is refused.
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) {
            Log::Error("Overlay triangles: index ", i, " is outside the ", vertices.size(), " vertices");
            return;
        }
    if (indices.empty() || (clip && (clip->width <= 0 || clip->height <= 0))) return;
    Command& c = CommandFor(texture, clip);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (std::uint32_t i : indices) indices_.push_back(base + i);
    c.indexCount += static_cast<std::uint32_t>(indices.size());
}

void OverlayBatch::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    quads_ = 0;
}

} // namespace engine
