/*
 * Packs boxes into rows of four floats and finds which broadphase leaves each one overlaps. Boxes
 * are added first, then Find walks both trees once per group, carrying a bit mask of the boxes
 * still in play and dropping a subtree when the mask reaches zero. The walk leaves (box, leaf)
 * pairs in met_, which Find sorts by box with a stable counting sort. Results describe the boxes
 * present at the last Find, so boxes added later need another one.
 */
#include "engine/physics/SweepLeaves.h"

#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CRUMPLE_SWEEP_SSE 1
#endif

namespace engine {

void SweepLeaves::Clear() { count_ = 0; }

void SweepLeaves::Add(const btVector3& lo, const btVector3& hi) {
    const int c = count_ / 4, k = count_ % 4;
    // Room is made for a whole group at once: the 33rd box has c = 8, so quads_ goes to 16. Lanes
    // past the last box may hold zeros or an earlier step's numbers, which is why Walk leaves them
    // out of its mask.
    if (count_ % kGroup == 0) quads_.resize(static_cast<std::size_t>(c + kGroup / 4), Quad{});
    Quad& q = quads_[static_cast<std::size_t>(c)];
    for (int axis = 0; axis < 3; ++axis) {
        q.lo[axis][k] = lo[axis];
        q.hi[axis][k] = hi[axis];
    }
    ++count_;
}

SweepLeaves::Mask SweepLeaves::Meet(int g, const btDbvtVolume& v, Mask live) const {
    // The same test as Bullet's Intersect(node volume, box): node lo <= box hi and box lo <= node
    // hi on every axis, false where a NaN takes part.
    const Quad* quads = quads_.data() + static_cast<std::size_t>(g) * (kGroup / 4);
    const btVector3& mi = v.Mins();
    const btVector3& mx = v.Maxs();
    Mask met = 0;
#if CRUMPLE_SWEEP_SSE
    const __m128 miX = _mm_set1_ps(mi.x()), miY = _mm_set1_ps(mi.y()), miZ = _mm_set1_ps(mi.z());
    const __m128 mxX = _mm_set1_ps(mx.x()), mxY = _mm_set1_ps(mx.y()), mxZ = _mm_set1_ps(mx.z());
#pragma GCC unroll 8
    for (int c = 0; c < kGroup / 4; ++c) {
        if (!((live >> (4 * c)) & 0xF)) continue;  // four boxes at a time, where any is in play
        const Quad& q = quads[c];
        __m128 in = _mm_and_ps(_mm_cmple_ps(miX, _mm_load_ps(q.hi[0])), _mm_cmple_ps(_mm_load_ps(q.lo[0]), mxX));
        in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(miY, _mm_load_ps(q.hi[1])), _mm_cmple_ps(_mm_load_ps(q.lo[1]), mxY)));
        in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(miZ, _mm_load_ps(q.hi[2])), _mm_cmple_ps(_mm_load_ps(q.lo[2]), mxZ)));
        // Lane l of quad c becomes bit 4 * c + l, so box 6 of the group (quad 1, lane 2) sets bit
        // 6.
        met |= static_cast<Mask>(_mm_movemask_ps(in)) << (4 * c);
    }
#else
    for (Mask rest = live; rest; rest &= rest - 1) {
        const int k = std::countr_zero(rest);
        const Quad& q = quads[k / 4];
        const int l = k % 4;
        if (mi.x() <= q.hi[0][l] && q.lo[0][l] <= mx.x() && mi.y() <= q.hi[1][l] && q.lo[1][l] <= mx.y() &&
            mi.z() <= q.hi[2][l] && q.lo[2][l] <= mx.z())
            met |= Mask(1) << k;
    }
#endif
    // The SSE branch tests all four lanes when any one is live, so boxes already ruled out higher
    // up, and unused lanes, are removed here.
    return met & live;
}

void SweepLeaves::Walk(int g, const btDbvtNode* root) {
    if (!root) return;
    const int inGroup = count_ - g * kGroup;
    // With 40 boxes, group 1 holds 8 and starts with 0xFF. A full group is handled apart because
    // shifting a 32-bit value by 32 is undefined.
    const Mask all = inGroup >= kGroup ? ~Mask(0) : (Mask(1) << inGroup) - 1;
    stack_.clear();
    stack_.emplace_back(root, all);
    while (!stack_.empty()) {
        const auto [node, live] = stack_.back();
        stack_.pop_back();
        const Mask met = Meet(g, node->volume, live);
        if (!met) continue;
        if (node->isinternal()) {
            // Children inherit met, not live, so a box that missed this node is not looked for
            // below it.
            stack_.emplace_back(node->childs[0], met);
            stack_.emplace_back(node->childs[1], met);
            continue;
        }
        auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
        for (Mask rest = met; rest; rest &= rest - 1) met_.emplace_back(g * kGroup + std::countr_zero(rest), proxy);
    }
}

void SweepLeaves::Find(const btDbvtBroadphase& broadphase) {
    met_.clear();
    const int groups = (count_ + kGroup - 1) / kGroup;
    for (int g = 0; g < groups; ++g)
        for (const btDbvt& set : broadphase.m_sets) Walk(g, set.m_root);
    // Each box's leaves together, in the order they were met.
    first_.assign(static_cast<std::size_t>(count_) + 1, 0);
    // Counts go one slot up so that the running sum turns them into starts: counts 2, 0, 1 become
    // 0, 2, 2, 3, and box 1 gets an empty range.
    for (const auto& [box, proxy] : met_) ++first_[box + 1];
    for (int i = 0; i < count_; ++i) first_[i + 1] += first_[i];
    leaves_.resize(met_.size());
    // A copy of the starts is advanced, since Of still needs first_ unchanged.
    cursor_.assign(first_.begin(), first_.end() - 1);
    for (const auto& [box, proxy] : met_) leaves_[cursor_[box]++] = proxy;
}

} // namespace engine
