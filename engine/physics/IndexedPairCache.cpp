#include "engine/physics/IndexedPairCache.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace engine {

btBroadphasePair* IndexedPairCache::AddNotRefused(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    if (btBroadphasePair* cached = findPair(proxy0, proxy1)) return cached;
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (getNumOverlappingPairs() > before) Link(proxy0, proxy1);
    return pair;
}

void IndexedPairCache::Link(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    partners_.Add(proxy0, proxy1);
    partners_.Add(proxy1, proxy0);
    ++changes_;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (getNumOverlappingPairs() < before) {
        Unlink(proxy0, proxy1);
        Unlink(proxy1, proxy0);
        ++changes_;
    }
    return info;
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!partners_.Has(proxy)) return;
    if (!Positions(proxy)) {
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
        partners_.Forget(proxy);
        return;
    }
    // Bullet walks the array from the front and removes each pair naming the proxy; a removal moves
    // the last pair into the hole, and the walk looks at that place again. The proxy's pairs ahead
    // of the walk keep their places, but for the last one of the array, which comes to the hole.
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    std::size_t lo = 0, hi = positions_.size();
    while (lo < hi) {
        const int at = positions_[lo];
        const int last = pairs.size() - 1;
        btBroadphaseProxy* proxy0 = pairs[at].m_pProxy0;
        btBroadphaseProxy* proxy1 = pairs[at].m_pProxy1;
        // The proxy's own list goes as a whole below: only the partner's needs the unlinking.
        btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
        Unlink(proxy0 == proxy ? proxy1 : proxy0, proxy);
        ++changes_;
        if (hi - lo > 1 && positions_[hi - 1] == last) --hi;  // that pair now stands at `at`
        else ++lo;
    }
    partners_.Forget(proxy);
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!partners_.Has(proxy)) return;
    if (!Positions(proxy)) {
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
        return;
    }
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int at : positions_) cleanOverlappingPair(pairs[at], dispatcher);
}

btBroadphasePair* IndexedPairCache::AddAccepted(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    // Without a filter, Bullet's cache asks only the groups and masks, which an accepted pair passed.
    btOverlapFilterCallback* filter = getOverlapFilterCallback();
    setOverlapFilterCallback(nullptr);
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    setOverlapFilterCallback(filter);
    if (getNumOverlappingPairs() > before) Link(proxy0, proxy1);
    return pair;
}

void IndexedPairCache::CopyPartners(const btBroadphaseProxy* proxy, std::vector<btBroadphaseProxy*>& out) const {
    out.clear();
    partners_.ForEach(proxy, [&](btBroadphaseProxy* partner) { out.push_back(partner); });
}

int IndexedPairCache::partnerCount(const btBroadphaseProxy* proxy) const {
    return partners_.Count(proxy);
}

bool IndexedPairCache::Positions(btBroadphaseProxy* p) {
    // Asked again for the same proxy with no pair added or removed since (its contacts dropped,
    // then the proxy leaving): the places found last time still hold.
    if (p == positionsOf_ && changes_ == positionsAt_) return true;
    positionsOf_ = nullptr;
    positions_.clear();
    if (partners_.Count(p) == 0) return true;
    const btBroadphasePair* first = &getOverlappingPairArray()[0];
    bool complete = true;
    partners_.ForEach(p, [&](btBroadphaseProxy* partner) {
        const btBroadphasePair* pair = findPair(p, partner);
        assert(pair && "a listed partner has no pair");
        if (pair) positions_.push_back(static_cast<int>(pair - first));
        else complete = false;
    });
    if (!complete) return false;
    std::sort(positions_.begin(), positions_.end());
    positionsOf_ = p;
    positionsAt_ = changes_;
    return true;
}

void IndexedPairCache::Unlink(const btBroadphaseProxy* p, const btBroadphaseProxy* partner) {
    [[maybe_unused]] const bool found = partners_.Remove(p, partner);
    assert(found && "a cached pair's proxy does not list its partner");
}

} // namespace engine
