#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
