/*
 * Cuts a polygon into triangles by repeatedly removing a convex corner whose triangle holds no
 * other remaining vertex. The ring lists the outline indices still in play, counter-clockwise, and
 * each cut writes one triangle and drops one index, so n points give at most n - 2 triangles.
 */
#include "game/softbody/Triangulator.h"

#include <cmath>

using engine::Vector2;

namespace {
// Twice the signed area of triangle abc, positive when it turns counter-clockwise: (0,0), (1,0),
// (0,1) gives 1.
float Cross(const Vector2& a, const Vector2& b, const Vector2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

float SignedArea(const std::vector<Vector2>& p) {
    float area = 0;
    // j starts at the last point, so the closing edge is counted as well.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].x * p[i].y - p[i].x * p[j].y;
    return area / 2;
}

// Needs abc counter-clockwise. Points on an edge count as inside.
bool Inside(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}
} // namespace

std::vector<int> Triangulator::Triangulate(const std::vector<Vector2>& outline) {
    std::vector<int> out;
    const int n = static_cast<int>(outline.size());
    if (n < 3) return out;
    // Work counter-clockwise; write triangles back in the outline's own winding.
    const bool ccw = SignedArea(outline) > 0;
    std::vector<int> ring(static_cast<std::size_t>(n));
    // A clockwise outline of 4 points becomes 3, 2, 1, 0.
    for (int i = 0; i < n; ++i) ring[static_cast<std::size_t>(i)] = ccw ? i : n - 1 - i;
    // Ends the loop when two passes over the ring find no corner to cut, as with an outline whose
    // points all lie on one line; the triangles found so far are returned.
    int guard = 2 * n;
    for (std::size_t v = 0; ring.size() > 2 && guard-- > 0;) {
        const std::size_t m = ring.size();
        const std::size_t prev = (v + m - 1) % m, next = (v + 1) % m;
        const Vector2& a = outline[static_cast<std::size_t>(ring[prev])];
        const Vector2& b = outline[static_cast<std::size_t>(ring[v])];
        const Vector2& c = outline[static_cast<std::size_t>(ring[next])];
        // Reflex and practically straight corners are refused.
        bool ear = Cross(a, b, c) > 1e-12f;
        for (std::size_t k = 0; ear && k < m; ++k) {
            if (k == prev || k == v || k == next) continue;
            if (Inside(outline[static_cast<std::size_t>(ring[k])], a, b, c)) ear = false;
        }
        if (ear) {
            if (ccw) out.insert(out.end(), {ring[prev], ring[v], ring[next]});
            else out.insert(out.end(), {ring[next], ring[v], ring[prev]});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(v));
            guard = 2 * static_cast<int>(ring.size());
            // Erasing moves the next vertex into position v, so v changes only when the last entry
            // was removed.
            if (v >= ring.size()) v = 0;
        } else {
            v = (v + 1) % m;
        }
    }
    return out;
}
