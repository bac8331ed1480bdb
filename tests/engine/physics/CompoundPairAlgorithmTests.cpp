#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/physics/CompoundPairAlgorithm.h"

using namespace engine;

namespace {

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

bool SamePoint(const btVector3& a, const btVector3& b) { return SameFloat(a.x(), b.x()) && SameFloat(a.y(), b.y()) && SameFloat(a.z(), b.z()); }

// A dispatcher with Bullet's compound algorithm, or with ours in its place.
struct CompoundDispatch {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    CompoundPairAlgorithm::CreateFunc ours{false}, oursSwapped{true};
    btCollisionAlgorithm* algorithm = nullptr;

    explicit CompoundDispatch(bool useOurs) {
        if (!useOurs) return;
        for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
            if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
            dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &ours);
            dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &oursSwapped);
        }
    }
    ~CompoundDispatch() {
        if (!algorithm) return;
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
    }
    // One step of the pair, as the world's near callback runs it.
    void Step(btCollisionObject& a, btCollisionObject& b) {
        btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
        if (!algorithm) algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        btManifoldResult result(&wa, &wb);
        btDispatcherInfo info;
        algorithm->processCollision(&wa, &wb, info, &result);
    }
};

// A compound of two boxes and a ball (with or without its tree of children) and a ball passing
// over and through it, both turning, while a child is swapped halfway: a bit of every path.
struct CompoundScene {
    btBoxShape plate{{0.6f, 0.2f, 0.5f}}, post{{0.2f, 0.5f, 0.2f}};
    btSphereShape knob{0.35f}, ball{0.3f};
    std::unique_ptr<btCompoundShape> compound;
    btCollisionObject body, mover;

    explicit CompoundScene(bool tree) : compound(std::make_unique<btCompoundShape>(tree)) {
        btTransform t = btTransform::getIdentity();
        t.setOrigin({-1, 0, 0});
        compound->addChildShape(t, &plate);
        t.setOrigin({1, 0.1f, 0});
        compound->addChildShape(t, &knob);
        t.setOrigin({0, 0.3f, 1.2f});
        t.setRotation(btQuaternion(btVector3(0, 1, 0), 0.4f));
        compound->addChildShape(t, &post);
        body.setCollisionShape(compound.get());
        mover.setCollisionShape(&ball);
    }
    void Place(int step) {
        const float s = static_cast<float>(step);
        btTransform t = btTransform::getIdentity();
        t.setRotation(btQuaternion(btVector3(0.2f, 1, 0.1f).normalized(), 0.05f * s));
        body.setWorldTransform(t);
        t.setRotation(btQuaternion(btVector3(1, 0, 0), 0.3f * s));
        t.setOrigin({-2.2f + 0.11f * s, 0.45f * std::sin(0.3f * s), 0.6f * std::cos(0.17f * s)});
        mover.setWorldTransform(t);
        if (step == 20) {  // a child moves: the compound's revision changes
            btTransform moved = compound->getChildTransform(2);
            moved.getOrigin() += btVector3(0, 0, -0.9f);
            compound->updateChildTransform(2, moved);
        }
    }
};

std::string Manifolds(const btCollisionDispatcher& d) {
    std::string s;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        s += "[" + std::to_string(m->getNumContacts()) + "]";
    }
    return s;
}

// The positions in the dispatcher of the manifolds the pair's algorithm lists, in its order.
std::string ListedManifolds(CompoundDispatch& d) {
    btManifoldArray listed;
    d.algorithm->getAllContactManifolds(listed);
    std::string s;
    for (int k = 0; k < listed.size(); ++k)
        for (int i = 0; i < d.dispatcher.getNumManifolds(); ++i)
            if (d.dispatcher.getManifoldByIndexInternal(i) == listed[k]) s += std::to_string(i) + " ";
    return s;
}

} // namespace

TEST(CompoundPairAlgorithmTests, RefreshesChildrenLeftNearButOutsideTheWalkAndListsManifoldsInChildOrder) {
    // Two 0.6 m boxes side by side in a compound turned 45 degrees, and a 0.2 m ball placed (in
    // the compound's frame) on the second, across both edges, then off a corner where only the
    // second's box in world space still meets it, then far away.
    struct Case {
        btVector3 at;
        const char* manifolds;  // contacts per manifold, in the dispatcher's order
    };
    const Case steps[] = {
        {{0.45f, 0.49f, 0}, "[1]"},        // on the second box: its algorithm comes first
        {{0, 0.4f, 0}, "[1][1]"},          // on both edges: the first box's algorithm comes second
        {{0.45f, 0, 0.75f}, "[0]"},        // the first box's is dropped, the second's keeps and is refreshed
        {{5, 0, 0}, ""},
    };
    btBoxShape box{{0.3f, 0.3f, 0.3f}};
    btSphereShape ball{0.2f};
    CompoundDispatch bullet(false), ours(true);
    btCompoundShape compound;
    btTransform child = btTransform::getIdentity();
    child.setOrigin({-0.45f, 0, 0});
    compound.addChildShape(child, &box);
    child.setOrigin({0.45f, 0, 0});
    compound.addChildShape(child, &box);
    btCollisionObject body, mover;
    body.setCollisionShape(&compound);
    mover.setCollisionShape(&ball);
    btTransform turned = btTransform::getIdentity();
    turned.setRotation(btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4));
    body.setWorldTransform(turned);
    int step = 0;
    for (const Case& c : steps) {
        btTransform t = btTransform::getIdentity();
        t.setOrigin(turned(c.at));
        mover.setWorldTransform(t);
        bullet.Step(body, mover);
        ours.Step(body, mover);
        EXPECT_EQ(Manifolds(bullet.dispatcher), c.manifolds) << "step " << step;
        EXPECT_EQ(Manifolds(ours.dispatcher), Manifolds(bullet.dispatcher)) << "step " << step;
        EXPECT_EQ(ListedManifolds(ours), ListedManifolds(bullet)) << "step " << step;
        ++step;
    }
}

TEST(CompoundPairAlgorithmTests, GivesBulletsContactsManifoldsAndTheirOrderStepByStep) {
    int contactSteps = 0;
    for (bool tree : {true, false})
        for (bool compoundFirst : {true, false}) {
            CompoundScene bulletScene(tree), ourScene(tree);
            CompoundDispatch bullet(false), ours(true);
            int manifoldsSeen = 0;
            for (int step = 0; step < 42; ++step) {
                const std::string at = std::string(tree ? "tree" : "no tree") + (compoundFirst ? ", compound first" : ", ball first") +
                                       ", step " + std::to_string(step);
                bulletScene.Place(step);
                ourScene.Place(step);
                if (compoundFirst) {
                    bullet.Step(bulletScene.body, bulletScene.mover);
                    ours.Step(ourScene.body, ourScene.mover);
                } else {
                    bullet.Step(bulletScene.mover, bulletScene.body);
                    ours.Step(ourScene.mover, ourScene.body);
                }
                ASSERT_EQ(Manifolds(ours.dispatcher), Manifolds(bullet.dispatcher)) << at;
                manifoldsSeen = std::max(manifoldsSeen, bullet.dispatcher.getNumManifolds());
                bool touching = false;
                for (int i = 0; i < bullet.dispatcher.getNumManifolds(); ++i) {
                    const btPersistentManifold* want = bullet.dispatcher.getManifoldByIndexInternal(i);
                    const btPersistentManifold* got = ours.dispatcher.getManifoldByIndexInternal(i);
                    for (int p = 0; p < want->getNumContacts(); ++p) {
                        const btManifoldPoint& w = want->getContactPoint(p);
                        const btManifoldPoint& g = got->getContactPoint(p);
                        EXPECT_TRUE(SamePoint(g.m_positionWorldOnB, w.m_positionWorldOnB) && SamePoint(g.m_normalWorldOnB, w.m_normalWorldOnB) &&
                                    SameFloat(g.getDistance(), w.getDistance()))
                            << at << ", manifold " << i << ", point " << p;
                        EXPECT_EQ(g.m_index0, w.m_index0) << at;
                        EXPECT_EQ(g.m_index1, w.m_index1) << at;
                        touching = true;
                    }
                }
                contactSteps += touching;
            }
            // The path meets every child, so several children held an algorithm at once, and it ends
            // away from all of them: every algorithm was dropped again.
            EXPECT_GE(manifoldsSeen, 2);
            EXPECT_EQ(ours.dispatcher.getNumManifolds(), 0);
        }
    EXPECT_GE(contactSteps, 20);  // the scenes do touch
}
