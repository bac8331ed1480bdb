#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/SweepLeaves.h"

using engine::SweepLeaves;

namespace {

// What one box alone meets, walking both trees depth first, second child first, and leaving out
// every subtree whose volume the box misses.
std::vector<btBroadphaseProxy*> WalkAlone(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi) {
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    std::vector<btBroadphaseProxy*> met;
    for (const btDbvt& set : broadphase.m_sets) {
        std::vector<const btDbvtNode*> stack;
        if (set.m_root) stack.push_back(set.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            } else {
                met.push_back(static_cast<btBroadphaseProxy*>(node->data));
            }
        }
    }
    return met;
}

// Clusters of small boxes and a few large ones in the moving tree, some moved after they went in,
// and resting leaves in the other tree; then batches of query boxes of every size, from specks to
// the whole scene, more than one group of them, one with a NaN corner. Every box's leaves are
// exactly a lone walk's, in its order, and a second smaller batch leaves nothing of the first.
TEST(SweepLeavesTests, EveryBoxMeetsTheLeavesOfALoneWalkInItsOrder) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    auto point = [&](float spread) { return btVector3(unit(rng), unit(rng), unit(rng)) * spread; };
    auto cache = std::make_unique<btHashedOverlappingPairCache>();
    btDbvtBroadphase broadphase(cache.get());
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < 240; ++i) {
        const btVector3 centre = btVector3(static_cast<float>(i % 6) * 3, 0, static_cast<float>(i / 60) * 4) + point(1.5f);
        const btVector3 half = i % 40 == 0 ? btVector3(2, 1, 2) : point(0.3f) + btVector3(0.05f, 0.05f, 0.05f);
        proxies.push_back(broadphase.createProxy(centre - half, centre + half, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, 1, nullptr));
    }
    for (int i = 0; i < 240; i += 3) {
        const btVector3 moved = point(2.f) - btVector3(1, 1, 1);
        broadphase.setAabb(proxies[i], proxies[i]->m_aabbMin + moved, proxies[i]->m_aabbMax + moved, nullptr);
    }
    std::vector<btBroadphaseProxy> resting(12);
    for (std::size_t i = 0; i < resting.size(); ++i) {
        const btVector3 lo = point(18.f) - btVector3(1, 1, 1);
        broadphase.m_sets[1].insert(btDbvtVolume::FromMM(lo, lo + point(3.f)), &resting[i]);
    }

    SweepLeaves leaves;
    for (int boxes : {75, 20}) {
        leaves.Clear();
        std::vector<std::pair<btVector3, btVector3>> added;
        for (int i = 0; i < boxes; ++i) {
            if (i % 25 == 0) {
                added.emplace_back(btVector3(-5, -5, -5), btVector3(25, 25, 25));  // everything
                continue;
            }
            const btVector3 lo = btVector3(unit(rng) * 19, unit(rng) * 3, unit(rng) * 17) - btVector3(1, 1, 1);
            added.emplace_back(lo, lo + point(i % 3 == 0 ? 0.01f : 1.5f));
        }
        added[5].second.setY(std::numeric_limits<float>::quiet_NaN());
        for (const auto& [lo, hi] : added) leaves.Add(lo, hi);
        ASSERT_EQ(leaves.size(), boxes);
        leaves.Find(broadphase);
        int meeting = 0;
        for (int i = 0; i < boxes; ++i) {
            const std::vector<btBroadphaseProxy*> alone = WalkAlone(broadphase, added[i].first, added[i].second);
            const auto found = leaves.Of(i);
            ASSERT_EQ(std::vector<btBroadphaseProxy*>(found.begin(), found.end()), alone) << "box " << i << " of " << boxes;
            meeting += !alone.empty() && alone.size() < proxies.size();
        }
        EXPECT_TRUE(leaves.Of(5).empty());
        EXPECT_GT(meeting, boxes / 4);  // many boxes meet some leaves, not all
    }
    for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, nullptr);
}

} // namespace
