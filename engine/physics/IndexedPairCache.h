#pragma once
// Bullet's hashed pair cache that also keeps each proxy's partners (engine/physics only). Bullet's
// own cache walks every pair of the world when one proxy leaves it or has its contacts dropped,
// which is what taking a body out and back in (to refilter it) costs most. Here those calls visit
// the proxy's own pairs only, in the same order as Bullet's walk, so every later step is the same.
#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/PartnerLists.h"
#include "engine/physics/RefusedPairs.h"

namespace engine {

class IndexedPairCache final : public btHashedOverlappingPairCache {
public:
    // A pair that is already cached is returned as it is, without asking the filter again: the
    // broadphase asks for every overlap it meets, and Bullet keeps such a pair either way. A pair
    // the filter turned down before (see refused()) is turned down at once.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override {
        // Here in the header: most overlaps the broadphase meets end at this probe.
        if (refused_.Contains(proxy0->m_uniqueId, proxy1->m_uniqueId)) return nullptr;
        return AddNotRefused(proxy0, proxy1);
    }
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
    // Removes the proxy's pairs in the order Bullet's walk from the front of the pair array would.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    // Frees the collision algorithms of the proxy's pairs, in pair-array order; the pairs stay.
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // How many cached pairs name the proxy.
    int partnerCount(const btBroadphaseProxy* proxy) const;
    // Copies the proxy's cached partners into `out` (cleared first).
    void CopyPartners(const btBroadphaseProxy* proxy, std::vector<btBroadphaseProxy*>& out) const;
    // Adds a pair the filter is known to accept (it did for these proxies' objects before) and that
    // is not cached, without asking the filter or the refused pairs; otherwise as addOverlappingPair.
    btBroadphasePair* AddAccepted(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1);
    // The pairs the overlap filter turned down, which it fills itself: its answer for two proxies
    // must hold for as long as both live.
    RefusedPairs& refused() { return refused_; }

private:
    btBroadphasePair* AddNotRefused(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1);
    void Link(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1);
    void Unlink(const btBroadphaseProxy* p, const btBroadphaseProxy* partner);
    // Where the proxy's pairs stand in the pair array, in ascending order (into positions_);
    // false if a listed partner has no pair (then the callers walk the array as Bullet does).
    bool Positions(btBroadphaseProxy* p);

    PartnerLists<const btBroadphaseProxy*, btBroadphaseProxy*> partners_;
    std::vector<int> positions_;
    const btBroadphaseProxy* positionsOf_ = nullptr;  // whose places positions_ holds
    std::uint64_t positionsAt_ = 0;                   // as of this many pair changes
    std::uint64_t changes_ = 0;                       // pairs added or removed so far
    RefusedPairs refused_;
};

} // namespace engine
