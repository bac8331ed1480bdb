#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// Lines for debug views (node networks, beams, contacts), world space, drawn by every camera over
// the lit scene in the frame they were added, then forgotten; on-top lines show through the
// scene (nodes inside a car body). Main thread only.
class DebugDraw {
public:
    static void Line(const Vector3& from, const Vector3& to, const Color& color, bool onTop = false);
    // Three short lines crossing at p, size metres long.
    static void Cross(const Vector3& p, float size, const Color& color, bool onTop = false);
    // A box outline.
    static void Box(const Vector3& center, const Vector3& size, const Color& color);

    static const std::vector<DebugLine>& lines();
    static void Clear();
};

} // namespace engine
