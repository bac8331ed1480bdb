#include "engine/physics/IndexedPairCache.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace engine {

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    if (refused_.Contains(proxy0->m_uniqueId, proxy1->m_uniqueId)) return nullptr;
    if (btBroadphasePair* cached = findPair(proxy0, proxy1)) return cached;
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (getNumOverlappingPairs() > before) Link(proxy0, proxy1);
    return pair;
}

void IndexedPairCache::Link(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    partners_[static_cast<std::size_t>(ListOf(proxy0))].push_back(proxy1);
    partners_[static_cast<std::size_t>(ListOf(proxy1))].push_back(proxy0);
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
    const int list = Find(proxy);
    if (list < 0) return;
    if (!Positions(proxy, list)) {
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
        Forget(proxy);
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
    Forget(proxy);
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const int list = Find(proxy);
    if (list < 0) return;
    if (!Positions(proxy, list)) {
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
    const int list = Find(proxy);
    if (list >= 0) out = partners_[static_cast<std::size_t>(list)];
}

int IndexedPairCache::partnerCount(const btBroadphaseProxy* proxy) const {
    const int list = Find(proxy);
    return list < 0 ? 0 : static_cast<int>(partners_[static_cast<std::size_t>(list)].size());
}

bool IndexedPairCache::Positions(btBroadphaseProxy* p, int list) {
    // Asked again for the same proxy with no pair added or removed since (its contacts dropped,
    // then the proxy leaving): the places found last time still hold.
    if (p == positionsOf_ && changes_ == positionsAt_) return true;
    positionsOf_ = nullptr;
    positions_.clear();
    if (partners_[static_cast<std::size_t>(list)].empty()) return true;
    const btBroadphasePair* first = &getOverlappingPairArray()[0];
    for (btBroadphaseProxy* partner : partners_[static_cast<std::size_t>(list)]) {
        const btBroadphasePair* pair = findPair(p, partner);
        assert(pair && "a listed partner has no pair");
        if (!pair) return false;
        positions_.push_back(static_cast<int>(pair - first));
    }
    std::sort(positions_.begin(), positions_.end());
    positionsOf_ = p;
    positionsAt_ = changes_;
    return true;
}

std::size_t IndexedPairCache::Home(const btBroadphaseProxy* p) const {
    // Proxies are 16-byte aligned: drop the low bits, then Fibonacci hashing picks the slot.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) >> 4;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
}

int IndexedPairCache::Find(const btBroadphaseProxy* p) const {
    if (count_ == 0) return -1;
    for (std::size_t i = Home(p);; i = (i + 1) & mask_) {
        if (keys_[i] == p) return lists_[i];
        if (!keys_[i]) return -1;
    }
}

int IndexedPairCache::ListOf(const btBroadphaseProxy* p) {
    if ((count_ + 1) * 2 > keys_.size()) Grow();
    std::size_t i = Home(p);
    for (; keys_[i]; i = (i + 1) & mask_)
        if (keys_[i] == p) return lists_[i];
    int list;
    if (!freeLists_.empty()) {
        list = freeLists_.back();
        freeLists_.pop_back();
    } else {
        list = static_cast<int>(partners_.size());
        partners_.emplace_back().reserve(kListRoom);
    }
    keys_[i] = p;
    lists_[i] = list;
    ++count_;
    return list;
}

void IndexedPairCache::Forget(const btBroadphaseProxy* p) {
    if (count_ == 0) return;
    std::size_t i = Home(p);
    while (keys_[i] != p) {
        if (!keys_[i]) return;
        i = (i + 1) & mask_;
    }
    const int list = lists_[i];
    partners_[static_cast<std::size_t>(list)].clear();
    freeLists_.push_back(list);
    --count_;
    // Backward-shift deletion: move up every later entry of the run that may sit in the hole.
    for (std::size_t j = (i + 1) & mask_; keys_[j]; j = (j + 1) & mask_) {
        const std::size_t home = Home(keys_[j]);
        if (((j - home) & mask_) >= ((j - i) & mask_)) {
            keys_[i] = keys_[j];
            lists_[i] = lists_[j];
            i = j;
        }
    }
    keys_[i] = nullptr;
}

void IndexedPairCache::Grow() {
    const std::vector<const btBroadphaseProxy*> oldKeys = std::move(keys_);
    const std::vector<int> oldLists = std::move(lists_);
    const std::size_t size = std::max<std::size_t>(64, oldKeys.size() * 2);
    keys_.assign(size, nullptr);
    lists_.assign(size, -1);
    mask_ = size - 1;
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    for (std::size_t k = 0; k < oldKeys.size(); ++k) {
        if (!oldKeys[k]) continue;
        std::size_t i = Home(oldKeys[k]);
        while (keys_[i]) i = (i + 1) & mask_;
        keys_[i] = oldKeys[k];
        lists_[i] = oldLists[k];
    }
}

void IndexedPairCache::Unlink(const btBroadphaseProxy* p, const btBroadphaseProxy* partner) {
    const int list = Find(p);
    assert(list >= 0 && "a cached pair's proxy has no list");
    if (list < 0) return;
    std::vector<btBroadphaseProxy*>& l = partners_[static_cast<std::size_t>(list)];
    const auto at = std::find(l.begin(), l.end(), partner);
    assert(at != l.end());
    if (at == l.end()) return;
    *at = l.back();
    l.pop_back();
}

} // namespace engine
