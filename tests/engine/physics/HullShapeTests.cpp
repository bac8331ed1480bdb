#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/HullShape.h"

using namespace engine;

namespace {

bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

// The two shapes' boxes (their own frame, margin included) are the same to the bit.
bool SameBox(const btConvexShape& a, const btConvexShape& b) {
    btVector3 loA, hiA, loB, hiB;
    a.getAabb(btTransform::getIdentity(), loA, hiA);
    b.getAabb(btTransform::getIdentity(), loB, hiB);
    return SameBits(loA, loB) && SameBits(hiA, hiB);
}

std::string Show(const btVector3& v) {
    return "(" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " + std::to_string(v.z()) + ")";
}

// Directions to search along: the axes and their diagonals (where flat faces tie), zeros of both
// signs, NaN, and random ones of many lengths.
std::vector<btVector3> HullSearchDirections() {
    std::vector<btVector3> dirs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {-1.f, -0.f, 0.f, 1.f})
        for (float y : {-1.f, -0.f, 0.f, 1.f})
            for (float z : {-1.f, -0.f, 0.f, 1.f}) dirs.emplace_back(x, y, z);
    dirs.emplace_back(nan, 1.f, 0.f);
    dirs.emplace_back(nan, nan, nan);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 400; ++i) {
        const float scale = std::pow(10.f, u(rng) * 3);
        dirs.emplace_back(u(rng) * scale, u(rng) * scale, u(rng) * scale);
    }
    return dirs;
}

// The same points in Bullet's hull and in ours.
struct HullPair {
    btConvexHullShape bullet;
    HullShape ours;
    explicit HullPair(const std::vector<btVector3>& points) {
        for (const btVector3& p : points) {
            bullet.addPoint(p, false);
            ours.addPoint(p, false);
        }
        bullet.recalcLocalAabb();
        ours.PointsChanged();
    }
    // Every search ours answers must return Bullet's point to the bit, through each way Bullet's
    // GJK and EPA ask (with and without margin).
    void ExpectSameSupports(const std::string& name) const {
        for (const btVector3& d : HullSearchDirections()) {
            const btVector3 want = bullet.localGetSupportVertexWithoutMarginNonVirtual(d);
            const btVector3 got = ours.localGetSupportVertexWithoutMarginNonVirtual(d);
            EXPECT_TRUE(SameBits(want, got)) << name << " along " << Show(d) << ": " << Show(got) << " not " << Show(want);
            if (std::isnan(d.x())) continue;  // Bullet's margin path normalizes NaN to NaN either way
            EXPECT_TRUE(SameBits(bullet.localGetSupportVertexNonVirtual(d), ours.localGetSupportVertexNonVirtual(d))) << name << " with margin";
        }
    }
};

} // namespace

TEST(HullShapeTests, FindsBulletsPointForEveryDirectionOnTiesDuplicatesAndPaddedBlocks) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<btVector3> cube;  // corners, edge midpoints and face centres: ties along every axis
    for (float x : {-0.5f, 0.f, 0.5f})
        for (float y : {-0.5f, 0.f, 0.5f})
            for (float z : {-0.5f, 0.f, 0.5f}) cube.emplace_back(x, y, z);
    std::vector<btVector3> doubled = cube;  // each point twice, as meshes with split normals have
    doubled.insert(doubled.end(), cube.rbegin(), cube.rend());
    std::vector<btVector3> cloud;
    for (int i = 0; i < 61; ++i) cloud.emplace_back(u(rng) * 2, u(rng) * 0.7f, u(rng) * 4);
    struct Case {
        const char* name;
        std::vector<btVector3> points;
    };
    const std::vector<Case> cases = {
        {"one point", {{0.3f, -0.2f, 0.1f}}},
        {"three points (one part-filled block)", {{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}}},
        {"five points (a half block and one)", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
        {"nine points (a block and one)", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}}},
        {"a cube with its edge and face midpoints", cube},
        {"the same, every point twice", doubled},
        {"61 random points", cloud},
    };
    // Both widths of search, whichever this processor runs by default.
    const bool wideByDefault = HullShape::UseWideLanes(true);
    for (bool wide : {false, true}) {
        if (wide && !HullShape::UseWideLanes(true)) continue;
        HullShape::UseWideLanes(wide);
        for (const Case& c : cases) {
            HullPair pair(c.points);
            pair.ExpectSameSupports(std::string(c.name) + (wide ? ", eight lanes" : ", four lanes"));
            EXPECT_TRUE(SameBox(pair.bullet, pair.ours)) << c.name;
        }
    }
    HullShape::UseWideLanes(wideByDefault);
}

TEST(HullShapeTests, FollowsMovedPointsAndScaling) {
    std::vector<btVector3> points;
    for (int i = 0; i < 10; ++i) points.emplace_back(std::cos(i * 0.6f), std::sin(i * 0.6f), 0.1f * i);
    HullPair pair(points);
    // A crash moves the points in place: ours must search the new ones once told.
    for (int i = 0; i < 10; ++i) {
        const btVector3 moved = points[i] * 0.5f + btVector3(0, 0, i % 3 == 0 ? 2.f : 0.f);
        pair.bullet.getUnscaledPoints()[i] = moved;
        pair.ours.getUnscaledPoints()[i] = moved;
    }
    pair.bullet.recalcLocalAabb();
    pair.ours.PointsChanged();
    pair.ExpectSameSupports("moved points");
    EXPECT_TRUE(SameBox(pair.bullet, pair.ours));
    pair.bullet.setLocalScaling({2, -1, 0.5f});
    pair.ours.setLocalScaling({2, -1, 0.5f});
    pair.ExpectSameSupports("scaled");
}

TEST(HullShapeTests, CollidesAsBulletsHullThroughBulletsOwnDispatcher) {
    // Two hull cubes 0.9 m apart overlapping by 0.1 m, against each other and a ball: Bullet's
    // dispatcher must pick an algorithm for the custom type and find the same contacts.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    auto cubeHull = [](btConvexHullShape& s) {
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) s.addPoint({x, y, z}, false);
        s.recalcLocalAabb();
    };
    btConvexHullShape plainA, plainB;
    HullShape oursA, oursB;
    cubeHull(plainA);
    cubeHull(plainB);
    cubeHull(oursA);
    cubeHull(oursB);
    oursA.PointsChanged();
    oursB.PointsChanged();
    btSphereShape ball(0.3f);
    auto depth = [&](btCollisionShape& a, btCollisionShape& b, const btVector3& at) {
        btCollisionObject oa, ob;
        oa.setCollisionShape(&a);
        ob.setCollisionShape(&b);
        btTransform t = btTransform::getIdentity();
        t.setOrigin(at);
        t.setRotation(btQuaternion(btVector3(0, 1, 1).normalized(), 0.3f));
        ob.setWorldTransform(t);
        btCollisionObjectWrapper wa(nullptr, &a, &oa, oa.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper wb(nullptr, &b, &ob, ob.getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algo = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        EXPECT_NE(algo, nullptr);
        if (!algo) return 1.f;
        btManifoldResult result(&wa, &wb);
        btDispatcherInfo info;
        algo->processCollision(&wa, &wb, info, &result);
        float deepest = 1;
        if (const btPersistentManifold* m = result.getPersistentManifold())
            for (int i = 0; i < m->getNumContacts(); ++i) deepest = std::min(deepest, m->getContactPoint(i).getDistance());
        algo->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algo);
        return deepest;
    };
    const float hulls = depth(plainA, plainB, {0.9f, 0.1f, 0});
    EXPECT_LT(hulls, -0.01f);
    EXPECT_EQ(depth(oursA, oursB, {0.9f, 0.1f, 0}), hulls);
    EXPECT_EQ(depth(oursA, plainB, {0.9f, 0.1f, 0}), hulls);
    const float withBall = depth(plainA, ball, {0.75f, 0.2f, 0.1f});
    EXPECT_LT(withBall, -0.01f);
    EXPECT_EQ(depth(oursA, ball, {0.75f, 0.2f, 0.1f}), withBall);
}
