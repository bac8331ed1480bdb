#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
template <typename T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
// The world matrix and rotation worked out from the local placements alone, with nothing cached.
Matrix4x4 FreshMatrix(const Transform& t) {
    const Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? FreshMatrix(*t.parent()) * local : local;
}
Quaternion FreshRotation(const Transform& t) {
    return t.parent() ? FreshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vector3 FreshScale(const Transform& t) {
    Vector3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale());
    return s;
}
// The local pose a world pose write under `parent` gives, worked out plainly: undo the parent's
// translation, rotation and scale in turn (no division by a scale of exactly 1).
std::pair<Vector3, Quaternion> FreshLocal(const Transform& parent, const Vector3& p, const Quaternion& r) {
    const Quaternion undo = Quaternion::Inverse(FreshRotation(parent));
    const Vector3 v = undo * (p - FreshMatrix(parent).GetPosition());
    const Vector3 s = FreshScale(parent);
    auto un = [](float a, float b) { return b == 1.0f ? a : b != 0 ? a / b : 0.0f; };
    return {{un(v.x, s.x), un(v.y, s.y), un(v.z, s.z)}, (undo * r).normalized()};
}
} // namespace

using TransformTest = EngineFixture;

TEST_F(TransformTest, WorldPlacementFollowsParents) {
    Transform* parent = SceneObject::Create("parent")->transform();
    Transform* child = SceneObject::Create("child", parent)->transform();
    parent->SetPosition({1, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0));  // forward turns to +x
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {3, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(parent->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    // Moving the parent moves the cached child placement too.
    parent->SetPosition({0, 5, 0});
    ExpectNear(child->position(), {2, 5, 0});
}

TEST_F(TransformTest, SetParentKeepsOrResetsWorldPlacement) {
    Transform* a = SceneObject::Create("a")->transform();
    Transform* b = SceneObject::Create("b")->transform();
    a->SetPositionAndRotation({0, 0, 10}, Quaternion::Euler(0, 180, 0));
    b->SetPosition({1, 2, 3});
    b->SetParent(a, true);
    ExpectNear(b->position(), {1, 2, 3});
    ExpectNear(b->localPosition(), {-1, 2, 7});
    EXPECT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->GetChild(0), b);

    b->SetParent(nullptr, true);
    ExpectNear(b->position(), {1, 2, 3});
    b->SetParent(a, false);  // local placement kept
    ExpectNear(b->localPosition(), {1, 2, 3});
    ExpectNear(b->position(), {-1, 2, 7});

    // A parent cannot go under its own child.
    Transform* c = SceneObject::Create("c", b)->transform();
    EXPECT_DEATH_IF_SUPPORTED(a->SetParent(c), "");
}

TEST_F(TransformTest, SiblingOrderAndLookAt) {
    Transform* root = SceneObject::Create("root")->transform();
    Transform* x = SceneObject::Create("x", root)->transform();
    Transform* y = SceneObject::Create("y", root)->transform();
    Transform* z = SceneObject::Create("z", root)->transform();
    z->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), z);
    EXPECT_EQ(x->GetSiblingIndex(), 1);
    x->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(2), x);
    EXPECT_EQ(y->GetSiblingIndex(), 1);
    EXPECT_EQ(root->GetChild(7), nullptr);

    Transform* eye = SceneObject::Create("eye")->transform();
    eye->SetPosition({0, 0, 0});
    eye->LookAt(Vector3(10, 0, 0));
    ExpectNear(eye->forward(), {1, 0, 0});
    ExpectNear(eye->up(), {0, 1, 0});
    eye->RotateAround({0, 0, 0}, Vector3::up(), 90);
    ExpectNear(eye->forward(), {0, 0, -1});
}

// A cache keeps a transform's change count and trusts it while it stays: every world change the
// cache could have missed must move the count, however the changes above it fall together.
TEST_F(TransformTest, ChangeCountsMoveWheneverAReadCountCouldBeStale) {
    Transform* root = SceneObject::Create("root")->transform();
    Transform* a = SceneObject::Create("a", root)->transform();
    Transform* b = SceneObject::Create("b", a)->transform();
    Transform* c = SceneObject::Create("c", b)->transform();
    Transform* other = SceneObject::Create("other")->transform();
    c->SetLocalPosition({0, 0, 1});

    // Only the deepest count was read, then a parent and a grandparent moved in turn.
    unsigned seen = c->changeCount();
    root->SetPosition({1, 0, 0});
    EXPECT_NE(c->changeCount(), seen);
    seen = c->changeCount();
    a->SetLocalPosition({0, 2, 0});  // a is still dirty from root's move, but c's count was read
    EXPECT_NE(c->changeCount(), seen);
    ExpectNear(c->position(), {1, 2, 1});

    // Moves nobody looked at in between fall together, and the world stays right.
    seen = c->changeCount();
    root->SetPosition({2, 0, 0});
    a->SetLocalPosition({0, 3, 0});
    b->SetLocalPosition({0, 0, 4});
    EXPECT_NE(c->changeCount(), seen);
    ExpectNear(c->position(), {2, 3, 5});

    // A count read below a clean parent, then the parent moved.
    ExpectNear(a->position(), {2, 3, 0});
    seen = c->changeCount();
    a->SetLocalPosition({0, 4, 0});
    EXPECT_NE(c->changeCount(), seen);

    // Re-parented under a parent still dirty, then the new parent moved twice.
    other->SetPosition({0, 0, 10});
    seen = c->changeCount();
    b->SetParent(other, false);
    EXPECT_NE(c->changeCount(), seen);
    seen = c->changeCount();
    other->SetPosition({0, 0, 20});
    EXPECT_NE(c->changeCount(), seen);
    ExpectNear(c->position(), {0, 0, 25});

    // Writing the numbers a transform already has changes nothing; any other number does.
    const std::uint64_t any = Transform::anyChangeCount();
    seen = c->changeCount();
    const unsigned seenA = a->changeCount();
    other->SetPositionAndRotation(other->position(), other->rotation());
    a->SetLocalPosition(a->localPosition());
    a->SetLocalScale(a->localScale());
    c->SetLocalRotation(c->localRotation());
    EXPECT_EQ(c->changeCount(), seen);
    EXPECT_EQ(a->changeCount(), seenA);
    EXPECT_EQ(Transform::anyChangeCount(), any);
    a->SetLocalPosition({0, 4, -0.0f});  // -0 is a different number
    EXPECT_NE(a->changeCount(), seenA);
    EXPECT_GT(Transform::anyChangeCount(), any);
}

// The cached world placement is kept in parts (matrix, position, rotation), each worked out when
// asked. Whatever was read and written before, in whatever order down a tree, every part must be
// bit for bit what the local placements give afresh, and the position the matrix's translation.
TEST_F(TransformTest, CachedWorldPartsMatchAFreshWorkingOutBitForBit) {
    // root - a - b - c, a - d, root - e, and f on its own (re-parented now and then).
    std::vector<Transform*> t;
    t.push_back(SceneObject::Create("root")->transform());
    t.push_back(SceneObject::Create("a", t[0])->transform());
    t.push_back(SceneObject::Create("b", t[1])->transform());
    t.push_back(SceneObject::Create("c", t[2])->transform());
    t.push_back(SceneObject::Create("d", t[1])->transform());
    t.push_back(SceneObject::Create("e", t[0])->transform());
    t.push_back(SceneObject::Create("f")->transform());
    Random rng(7);
    auto any = [&] { return t[static_cast<std::size_t>(rng.NextRange(0, static_cast<int>(t.size())))]; };
    auto value = [&] { return rng.NextRange(-3.0f, 3.0f); };
    for (int round = 0; round < 4000; ++round) {
        Transform* x = any();
        switch (rng.NextRange(0, 9)) {
        case 0: x->SetLocalPosition({value(), value(), value()}); break;
        case 1: x->SetLocalRotation(Quaternion::Euler(value() * 60, value() * 60, value() * 60)); break;
        case 2: x->SetLocalScale({1 + value() / 4, 1 + value() / 4, 1 + value() / 4}); break;
        case 3: {
            const Vector3 p{value(), value(), value()};
            const Quaternion r = Quaternion::Euler(value() * 60, value() * 60, 0);
            const Transform* parent = x->parent();
            const auto fresh = parent ? FreshLocal(*parent, p, r) : std::pair<Vector3, Quaternion>{p, r.normalized()};
            x->SetPositionAndRotation(p, r);
            ASSERT_TRUE(SameBits(x->localPosition(), fresh.first) && SameBits(x->localRotation(), fresh.second)) << "round " << round;
            break;
        }
        case 4: (void)x->position(); break;
        case 5: (void)x->rotation(); break;
        case 6: (void)x->localToWorldMatrix(); break;
        case 7: (void)x->changeCount(); break;
        default:
            if (x != t[6] && !x->IsChildOf(*t[6]) && !t[6]->IsChildOf(*x)) t[6]->SetParent(rng.NextRange(0, 2) ? x : nullptr, rng.NextRange(0, 2) == 1);
            break;
        }
        Transform* y = any();
        switch (rng.NextRange(0, 3)) {
        case 0: ASSERT_TRUE(SameBits(y->position(), FreshMatrix(*y).GetPosition())) << "round " << round; break;
        case 1: ASSERT_TRUE(SameBits(y->rotation(), FreshRotation(*y))) << "round " << round; break;
        default: ASSERT_TRUE(SameBits(y->localToWorldMatrix(), FreshMatrix(*y))) << "round " << round; break;
        }
    }
}
