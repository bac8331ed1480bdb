#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/physics/IndexedPairCache.h"

using engine::IndexedPairCache;

namespace {

// A collision algorithm that only notes, when freed, which one it was: the order in which a
// cache frees a proxy's algorithms is the order in which their contact manifolds go.
class NotedAlgorithm : public btCollisionAlgorithm {
public:
    NotedAlgorithm(const btCollisionAlgorithmConstructionInfo& info, std::vector<int>& freed, int id)
        : btCollisionAlgorithm(info), freed_(&freed), id_(id) {}
    ~NotedAlgorithm() override { freed_->push_back(id_); }
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}

private:
    std::vector<int>* freed_;
    int id_;
};

// Turns down every pair whose ids add up to a multiple of five.
struct FiveFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return (a->m_uniqueId + b->m_uniqueId) % 5 != 0;
    }
};

// Random adds, removes, proxies leaving and contacts dropped, on Bullet's own cache and on ours
// side by side: the pair arrays must match place for place after every operation, and the
// algorithms must be freed in the same order. A proxy that leaves comes back as a new one, as a
// refiltered body does.
TEST(IndexedPairCacheTest, KeepsBulletsPairOrderThroughAddsRemovalsAndProxiesLeaving) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btCollisionAlgorithmConstructionInfo info(&dispatcher, 0);
    FiveFilter filter;
    btHashedOverlappingPairCache plain;
    IndexedPairCache indexed;
    plain.setOverlapFilterCallback(&filter);
    indexed.setOverlapFilterCallback(&filter);
    btOverlappingPairCache* caches[2] = {&plain, &indexed};
    std::vector<int> freed[2];

    constexpr int kProxies = 60;
    std::vector<std::unique_ptr<btBroadphaseProxy>> proxies;
    int nextId = 1;
    auto fresh = [&nextId] {
        auto p = std::make_unique<btBroadphaseProxy>(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, 1, -1);
        p->m_uniqueId = nextId++;
        return p;
    };
    for (int i = 0; i < kProxies; ++i) proxies.push_back(fresh());

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, kProxies - 1);
    std::uniform_int_distribution<int> op(0, 99);
    int algorithms = 0;
    for (int step = 0; step < 20000; ++step) {
        btBroadphaseProxy* a = proxies[static_cast<std::size_t>(pick(rng))].get();
        btBroadphaseProxy* b = proxies[static_cast<std::size_t>(pick(rng))].get();
        const int o = op(rng);
        if (o < 50) {
            if (a == b) continue;
            for (btOverlappingPairCache* c : caches) c->addOverlappingPair(a, b);
        } else if (o < 75) {
            for (btOverlappingPairCache* c : caches) c->removeOverlappingPair(b, a, &dispatcher);
        } else if (o < 88) {
            // A collision algorithm on some cached pair, as the narrow phase leaves one.
            const int n = plain.getNumOverlappingPairs();
            if (n == 0) continue;
            const int at = std::uniform_int_distribution<int>(0, n - 1)(rng);
            const int id = ++algorithms;
            for (int k = 0; k < 2; ++k) {
                btBroadphasePair& pair = caches[k]->getOverlappingPairArray()[at];
                if (!pair.m_algorithm)
                    pair.m_algorithm = new (btAlignedAlloc(sizeof(NotedAlgorithm), 16)) NotedAlgorithm(info, freed[k], id);
            }
        } else if (o < 94) {
            for (btOverlappingPairCache* c : caches) c->cleanProxyFromPairs(a, &dispatcher);
        } else {
            for (btOverlappingPairCache* c : caches) {
                c->cleanProxyFromPairs(a, &dispatcher);
                c->removeOverlappingPairsContainingProxy(a, &dispatcher);
            }
            EXPECT_EQ(indexed.partnerCount(a), 0);
            for (auto& p : proxies)
                if (p.get() == a) p = fresh();
        }
        const btBroadphasePairArray& x = plain.getOverlappingPairArray();
        const btBroadphasePairArray& y = indexed.getOverlappingPairArray();
        ASSERT_EQ(x.size(), y.size()) << "step " << step;
        for (int i = 0; i < x.size(); ++i) {
            ASSERT_EQ(x[i].m_pProxy0, y[i].m_pProxy0) << "step " << step << " pair " << i;
            ASSERT_EQ(x[i].m_pProxy1, y[i].m_pProxy1) << "step " << step << " pair " << i;
            ASSERT_EQ(x[i].m_algorithm != nullptr, y[i].m_algorithm != nullptr) << "step " << step << " pair " << i;
        }
        ASSERT_EQ(freed[0], freed[1]) << "step " << step;
    }
    EXPECT_GT(plain.getNumOverlappingPairs(), 100);  // the run kept a crowd of pairs to shuffle
    EXPECT_GT(freed[0].size(), 1000u);
    // Each proxy's partners are exactly the pairs naming it.
    for (const auto& p : proxies) {
        int named = 0;
        for (int i = 0; i < plain.getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = plain.getOverlappingPairArray()[i];
            named += pair.m_pProxy0 == p.get() || pair.m_pProxy1 == p.get();
        }
        EXPECT_EQ(indexed.partnerCount(p.get()), named);
    }
    for (auto& p : proxies)
        for (btOverlappingPairCache* c : caches) c->removeOverlappingPairsContainingProxy(p.get(), &dispatcher);
}

} // namespace
