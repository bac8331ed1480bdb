#include "engine/physics/HullShape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

HullShape::HullShape() { m_shapeType = kShapeType; }

void HullShape::PointsChanged() {
    recalcLocalAabb();
    const int n = getNumPoints();
    const int blocks = (n + 3) / 4;
    lanes_.resize(static_cast<std::size_t>(blocks) * 12);
    const btVector3* points = n > 0 ? getUnscaledPoints() : nullptr;
    for (int i = 0; i < blocks * 4; ++i) {
        // The last block is filled up with copies of the first point: they tie with it and lose.
        const btVector3& p = points[i < n ? i : 0];
        float* block = lanes_.data() + static_cast<std::size_t>(i / 4) * 12 + i % 4;
        block[0] = p.x();
        block[4] = p.y();
        block[8] = p.z();
    }
    lanePoints_ = n;
}

void HullShape::setLocalScaling(const btVector3& scaling) {
    btConvexHullShape::setLocalScaling(scaling);
    PointsChanged();
}

// Bullet's loop: dot = x*dx + y*dy + z*dz, added left to right; a point replaces the best only when
// its dot is strictly larger (so NaN never wins), and none winning means the first point.
int HullShape::Farthest(const btVector3& dir) const {
    const int blocks = static_cast<int>(lanes_.size() / 12);
    const float* lane = lanes_.data();
#if defined(__SSE2__)
    const __m128 dx = _mm_set1_ps(dir.x()), dy = _mm_set1_ps(dir.y()), dz = _mm_set1_ps(dir.z());
    __m128 best = _mm_set1_ps(-SIMD_INFINITY);
    __m128i bestIndex = _mm_set1_epi32(-1);
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    for (int b = 0; b < blocks; ++b, lane += 12) {
        const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(lane), dx), _mm_mul_ps(_mm_loadu_ps(lane + 4), dy)),
                                      _mm_mul_ps(_mm_loadu_ps(lane + 8), dz));
        const __m128i larger = _mm_castps_si128(_mm_cmpgt_ps(dot, best));
        best = _mm_max_ps(dot, best);  // `best` when `dot` is NaN, as the comparison
        bestIndex = _mm_or_si128(_mm_and_si128(larger, index), _mm_andnot_si128(larger, bestIndex));
        index = _mm_add_epi32(index, four);
    }
    alignas(16) float bests[4];
    alignas(16) int indices[4];
    _mm_store_ps(bests, best);
    _mm_store_si128(reinterpret_cast<__m128i*>(indices), bestIndex);
    // Each lane kept its first best; of the lanes with the largest, the earliest point wins.
    int found = -1;
    float top = -SIMD_INFINITY;
    for (int k = 0; k < 4; ++k) {
        if (indices[k] < 0) continue;
        if (found < 0 || bests[k] > top || (bests[k] == top && indices[k] < found)) {
            top = bests[k];
            found = indices[k];
        }
    }
    return found < 0 ? 0 : found;
#else
    int found = -1;
    float top = -SIMD_INFINITY;
    for (int b = 0; b < blocks; ++b, lane += 12)
        for (int k = 0; k < 4; ++k) {
            const float dot = lane[k] * dir.x() + lane[4 + k] * dir.y() + lane[8 + k] * dir.z();
            if (dot > top) {
                top = dot;
                found = b * 4 + k;
            }
        }
    return found < 0 ? 0 : found;
#endif
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& dir) const {
    const int n = getNumPoints();
    if (n == 0) return btVector3(0, 0, 0);
    btAssert(lanePoints_ == n);
    if (lanePoints_ != n) return btConvexHullShape::localGetSupportingVertexWithoutMargin(dir);
    const int i = Farthest(dir * m_localScaling);
    // Padding copies of the first point may win a lane, never the search: they tie with it.
    return getUnscaledPoints()[i < n ? i : 0] * m_localScaling;
}

} // namespace engine
