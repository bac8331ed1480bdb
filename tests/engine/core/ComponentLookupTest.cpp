#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// An interface a component can carry beside its engine base.
class Pokeable {
public:
    virtual ~Pokeable() = default;
    virtual int Poke() = 0;
};

class Shape : public Behaviour {
    ENGINE_COMPONENT(Shape, Behaviour)
};

class Ball : public Shape, public Pokeable {
    ENGINE_COMPONENT(Ball, Shape)
public:
    int Poke() override { return 1; }
};

// Derived without type information of its own: the engine sees it as a Shape.
class Cube : public Shape {
public:
    int sides = 6;
};

class Plain : public Behaviour {
    ENGINE_COMPONENT(Plain, Behaviour)
};
} // namespace

ENGINE_REGISTER(Shape) {}
ENGINE_REGISTER(Ball) {}
ENGINE_REGISTER(Plain) {}

using ComponentLookup = EngineFixture;

// Lookups by registered types, by a subclass without type information of its own and by an
// interface all answer as C++ would.
TEST_F(ComponentLookup, RegisteredUnregisteredAndInterfaceTypesAnswerAsCppDoes) {
    SceneObject* root = SceneObject::Create("root");
    Plain* plain = root->AddComponent<Plain>();
    SceneObject* child = SceneObject::Create("child", root->transform());
    Ball* ball = child->AddComponent<Ball>();  // first, so a Cube lookup taken for Shape finds it
    Cube* cube = child->AddComponent<Cube>();

    EXPECT_EQ(root->GetComponent<Plain>(), plain);
    EXPECT_EQ(root->GetComponent<Shape>(), nullptr);
    EXPECT_EQ(child->GetComponent<Shape>(), ball);
    EXPECT_EQ(child->GetComponent<Ball>(), ball);
    EXPECT_EQ(child->GetComponent<Cube>(), cube);  // not the Ball, though the engine sees both as Shapes
    EXPECT_EQ(child->GetComponent<Pokeable>(), static_cast<Pokeable*>(ball));
    EXPECT_EQ(child->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(child->GetComponent<Transform>(), child->transform());
    EXPECT_EQ(child->GetComponentInParent<Plain>(), plain);

    EXPECT_EQ(root->GetComponentsInChildren<Shape>(), (std::vector<Shape*>{ball, cube}));
    EXPECT_EQ(root->GetComponentsInChildren<Behaviour>(), (std::vector<Behaviour*>{plain, ball, cube}));
    EXPECT_EQ(root->GetComponentsInChildren<Pokeable>(), (std::vector<Pokeable*>{ball}));
    EXPECT_EQ(root->GetComponentsInChildren<Component>().size(), 5u);  // two transforms and three

    // Going away hides a component from every kind of lookup at once.
    SceneObject::Destroy(ball);
    EXPECT_EQ(child->GetComponent<Ball>(), nullptr);
    EXPECT_EQ(child->GetComponent<Pokeable>(), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Shape>(), (std::vector<Shape*>{cube}));
}

// Every change that can alter a component lookup moves the tree change count; a move does not.
TEST_F(ComponentLookup, TheTreeChangeCountMovesWithEveryChangeALookupCanSee) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a", root->transform());
    SceneObject* b = SceneObject::Create("b", root->transform());
    Plain* plain = nullptr;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"add a component", [&] { plain = a->AddComponent<Plain>(); }},
        {"create a child", [&] { SceneObject::Create("c", a->transform()); }},
        {"reparent", [&] { b->transform()->SetParent(a->transform(), true); }},
        {"move to the root", [&] { b->transform()->SetParent(nullptr, true); }},
        {"reorder siblings", [&] { a->transform()->GetChild(0)->SetAsLastSibling(); }},
        {"deactivate", [&] { a->SetActive(false); }},
        {"activate", [&] { a->SetActive(true); }},
        {"destroy a component", [&] { SceneObject::Destroy(plain); }},
        {"destroy an object", [&] { SceneObject::Destroy(b); }},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = SceneObject::treeChangeCount();
        c.change();
        EXPECT_NE(SceneObject::treeChangeCount(), before) << c.what;
    }
    Frames(1);  // the destroyed ones go at the end of the frame, which moves the count too
    const std::uint64_t before = SceneObject::treeChangeCount();
    a->transform()->SetPosition({1, 2, 3});
    Frames(1);
    EXPECT_EQ(SceneObject::treeChangeCount(), before) << "a move and a frame";
}

// A subtree's count moves with every change a lookup below it can see, and with nothing outside it.
TEST_F(ComponentLookup, ASubtreeCountMovesWithChangesBelowItAndOnlyThen) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a", root->transform());
    SceneObject* a1 = SceneObject::Create("a1", a->transform());
    SceneObject* a2 = SceneObject::Create("a2", a1->transform());
    SceneObject* b = SceneObject::Create("b", root->transform());
    SceneObject* b1 = SceneObject::Create("b1", b->transform());
    SceneObject* other = SceneObject::Create("other");
    Plain* plain = nullptr;
    std::vector<SceneObject*> all = {root, a, a1, a2, b, b1, other};
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<SceneObject*> moved;  // every other object's count stays
    };
    const std::vector<Case> cases = {
        {"add a component", [&] { plain = a1->AddComponent<Plain>(); }, {a1, a, root}},
        {"create a child", [&] { SceneObject::Create("a3", a2->transform()); }, {a2, a1, a, root}},
        {"destroy a component", [&] { SceneObject::Destroy(plain); }, {a1, a, root}},
        {"the component goes", [&] { Frames(1); }, {a1, a, root}},
        {"reparent", [&] { b1->transform()->SetParent(a2->transform(), true); }, {b1, b, a2, a1, a, root}},
        {"move to the root", [&] { b1->transform()->SetParent(nullptr, true); }, {b1, a2, a1, a, root}},
        {"back under another root", [&] { b1->transform()->SetParent(other->transform(), false); }, {b1, other}},
        {"reorder siblings", [&] { a->transform()->SetAsLastSibling(); }, {a, root}},
        {"deactivate", [&] { a1->SetActive(false); }, {a2, a1, a, root}},
        {"activate", [&] { a1->SetActive(true); }, {a2, a1, a, root}},
        {"destroy an object", [&] { SceneObject::Destroy(a2); }, {a2, a1, a, root}},
        {"the object goes", [&] { Frames(1); }, {a1, a, root}},
        {"a move and a frame",
         [&] {
             b->transform()->SetPosition({1, 2, 3});
             Frames(1);
         },
         {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint64_t> before;
        for (SceneObject* o : all) before.push_back(o ? o->subtreeChangeCount() : 0);
        c.change();
        if (std::string(c.what) == "the object goes") all[3] = nullptr;  // a2 is freed
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i]) continue;
            const bool expected = std::find(c.moved.begin(), c.moved.end(), all[i]) != c.moved.end();
            EXPECT_EQ(all[i]->subtreeChangeCount() != before[i], expected) << c.what << ": " << all[i]->name;
        }
    }
}
