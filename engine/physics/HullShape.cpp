#include "engine/physics/HullShape.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CRUMPLE_HULL_LANES_X86 1
#endif

namespace engine {

namespace {
#if CRUMPLE_HULL_LANES_X86
// Of eight lanes that each kept their first best point (index -1 for none): the earliest point of
// the largest best. No lane with a point (every product NaN or -inf) means the first point, as in
// Bullet. Point indices ride along as floats (exact below 2^24) so that the float masks move them.
inline int EarliestLargest(__m128 best0, __m128 index0, __m128 best1, __m128 index1) {
    __m128 top = _mm_max_ps(best0, best1);
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(1, 0, 3, 2)));
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 none = _mm_set1_ps(SIMD_INFINITY);
    const __m128 at0 = _mm_cmpeq_ps(best0, top), at1 = _mm_cmpeq_ps(best1, top);
    __m128 first = _mm_min_ps(_mm_or_ps(_mm_and_ps(at0, index0), _mm_andnot_ps(at0, none)),
                              _mm_or_ps(_mm_and_ps(at1, index1), _mm_andnot_ps(at1, none)));
    first = _mm_min_ps(first, _mm_shuffle_ps(first, first, _MM_SHUFFLE(1, 0, 3, 2)));
    first = _mm_min_ps(first, _mm_shuffle_ps(first, first, _MM_SHUFFLE(2, 3, 0, 1)));
    const float index = _mm_cvtss_f32(first);  // -1 only when no lane kept a point
    return index < 0 ? 0 : static_cast<int>(index);
}

// Where `dot` beats `best` strictly (a NaN product compares false, and `max` then keeps the old
// best), it takes over with its point's index.
inline void KeepFirst(__m128& best, __m128& bestIndex, __m128 dot, __m128 index) {
    const __m128 larger = _mm_cmpgt_ps(dot, best);
    best = _mm_max_ps(dot, best);
    bestIndex = _mm_or_ps(_mm_and_ps(larger, index), _mm_andnot_ps(larger, bestIndex));
}

__attribute__((target("avx"))) inline void KeepFirst(__m256& best, __m256& bestIndex, __m256 dot, __m256 index) {
    const __m256 larger = _mm256_cmp_ps(dot, best, _CMP_GT_OQ);
    best = _mm256_max_ps(dot, best);
    bestIndex = _mm256_or_ps(_mm256_and_ps(larger, index), _mm256_andnot_ps(larger, bestIndex));
}

__attribute__((target("avx"))) int FarthestWide(const HullShape::Block* block, int blocks, const btVector3& dir) {
    const __m256 dx = _mm256_set1_ps(dir.x()), dy = _mm256_set1_ps(dir.y()), dz = _mm256_set1_ps(dir.z());
    __m256 best = _mm256_set1_ps(-SIMD_INFINITY);
    __m256 bestIndex = _mm256_set1_ps(-1);
    __m256 index = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 eight = _mm256_set1_ps(8);
    for (const HullShape::Block* end = block + blocks; block != end; ++block) {
        const __m256 dot = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(block->x), dx), _mm256_mul_ps(_mm256_load_ps(block->y), dy)),
                                         _mm256_mul_ps(_mm256_load_ps(block->z), dz));
        KeepFirst(best, bestIndex, dot, index);
        index = _mm256_add_ps(index, eight);
    }
    return EarliestLargest(_mm256_castps256_ps128(best), _mm256_castps256_ps128(bestIndex), _mm256_extractf128_ps(best, 1),
                           _mm256_extractf128_ps(bestIndex, 1));
}

int FarthestNarrow(const HullShape::Block* block, int blocks, const btVector3& dir) {
    const __m128 dx = _mm_set1_ps(dir.x()), dy = _mm_set1_ps(dir.y()), dz = _mm_set1_ps(dir.z());
    __m128 best0 = _mm_set1_ps(-SIMD_INFINITY), best1 = best0;
    __m128 bestIndex0 = _mm_set1_ps(-1), bestIndex1 = bestIndex0;
    __m128 index0 = _mm_setr_ps(0, 1, 2, 3), index1 = _mm_setr_ps(4, 5, 6, 7);
    const __m128 eight = _mm_set1_ps(8);
    for (const HullShape::Block* end = block + blocks; block != end; ++block) {
        const __m128 dot0 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(block->x), dx), _mm_mul_ps(_mm_load_ps(block->y), dy)),
                                       _mm_mul_ps(_mm_load_ps(block->z), dz));
        const __m128 dot1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(block->x + 4), dx), _mm_mul_ps(_mm_load_ps(block->y + 4), dy)),
                                       _mm_mul_ps(_mm_load_ps(block->z + 4), dz));
        KeepFirst(best0, bestIndex0, dot0, index0);
        KeepFirst(best1, bestIndex1, dot1, index1);
        index0 = _mm_add_ps(index0, eight);
        index1 = _mm_add_ps(index1, eight);
    }
    return EarliestLargest(best0, bestIndex0, best1, bestIndex1);
}
#else
int FarthestNarrow(const HullShape::Block* block, int blocks, const btVector3& dir) {
    int found = -1;
    float top = -SIMD_INFINITY;
    for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < 8; ++k) {
            const float dot = block[b].x[k] * dir.x() + block[b].y[k] * dir.y() + block[b].z[k] * dir.z();
            if (dot > top) {
                top = dot;
                found = b * 8 + k;
            }
        }
    return found < 0 ? 0 : found;
}
#endif

#if CRUMPLE_HULL_LANES_X86
bool WideLanesAvailable() { return __builtin_cpu_supports("avx"); }
#else
bool WideLanesAvailable() { return false; }
#endif

bool g_wideLanes = WideLanesAvailable();
} // namespace

bool HullShape::UseWideLanes(bool wide) { return g_wideLanes = wide && WideLanesAvailable(); }

HullShape::HullShape() { m_shapeType = kShapeType; }

void HullShape::PointsChanged() {
    recalcLocalAabb();
    const int n = getNumPoints();
    blocks_.resize(static_cast<std::size_t>((n + 7) / 8));
    const btVector3* points = n > 0 ? getUnscaledPoints() : nullptr;
    for (std::size_t i = 0; i < blocks_.size() * 8; ++i) {
        // The last block is filled up with copies of the first point: they tie with it and lose.
        const btVector3& p = points[i < static_cast<std::size_t>(n) ? i : 0];
        Block& block = blocks_[i / 8];
        block.x[i % 8] = p.x();
        block.y[i % 8] = p.y();
        block.z[i % 8] = p.z();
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
    const int blocks = static_cast<int>(blocks_.size());
#if CRUMPLE_HULL_LANES_X86
    if (g_wideLanes) return FarthestWide(blocks_.data(), blocks, dir);
#endif
    return FarthestNarrow(blocks_.data(), blocks, dir);
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& dir) const {
    const int n = getNumPoints();
    if (n == 0) return btVector3(0, 0, 0);
    btAssert(lanePoints_ == n);
    if (lanePoints_ != n) return btConvexHullShape::localGetSupportingVertexWithoutMargin(dir);
    // Padding copies of the first point may win a lane, never the search: they tie with it.
    return getUnscaledPoints()[Farthest(dir * m_localScaling)] * m_localScaling;
}

} // namespace engine
