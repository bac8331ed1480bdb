/*
 * Collects debug lines in one shared list, which grows until Clear empties it; Cross and Box are
 * broken down into calls of Line.
 */
#include "engine/render/DebugDraw.h"

namespace engine {

namespace {
std::vector<DebugLine>& L() {
    static std::vector<DebugLine> l;
    return l;
}
} // namespace

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color, bool onTop) {
    L().push_back({from, to, color, onTop});
}

void DebugDraw::Cross(const Vector3& p, float size, const Color& color, bool onTop) {
    const float h = size * 0.5f;
    Line(p - Vector3(h, 0, 0), p + Vector3(h, 0, 0), color, onTop);
    Line(p - Vector3(0, h, 0), p + Vector3(0, h, 0), color, onTop);
    Line(p - Vector3(0, 0, h), p + Vector3(0, 0, h), color, onTop);
}

void DebugDraw::Box(const Vector3& c, const Vector3& size, const Color& color) {
    const Vector3 e = size * 0.5f;
    Vector3 p[8];
    // Bits 0, 1 and 2 of the index pick the positive side in x, y and z: corner 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i) p[i] = c + Vector3((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z);
    // The two corners of a pair differ in one bit, so each edge runs along one axis.
    const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e2 : edges) Line(p[e2[0]], p[e2[1]], color);
}

const std::vector<DebugLine>& DebugDraw::lines() { return L(); }

void DebugDraw::Clear() { L().clear(); }

} // namespace engine
