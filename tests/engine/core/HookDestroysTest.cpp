// Hooks and routines that destroy their own component, its object, a sibling or a child at once.
// The engine must not touch what was freed (the sanitizer run shows any read) and must still
// call every OnDestroy exactly once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/EngineFixture.h"

using namespace engine;

namespace {
std::map<std::string, int> g_destroyed;  // OnDestroy calls per object name

enum class Target { Self, Object, Sibling, Child, Parent };
enum class Hook { Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy };

Target g_target = Target::Self;
Hook g_hook = Hook::Update;

// Counts its OnDestroy under its object's name.
class Victim : public Behaviour {
    ENGINE_COMPONENT(Victim, Behaviour)
public:
    void OnDestroy() override { ++g_destroyed[gameObject()->name]; }
};

// Destroys g_target with DestroyImmediate from inside g_hook, once.
class Wrecker : public Behaviour {
    ENGINE_COMPONENT(Wrecker, Behaviour)
public:
    bool done = false;
    void Awake() override { Maybe(Hook::Awake); }
    void OnEnable() override { Maybe(Hook::OnEnable); }
    void Start() override { Maybe(Hook::Start); }
    void FixedUpdate() override { Maybe(Hook::FixedUpdate); }
    void Update() override { Maybe(Hook::Update); }
    void LateUpdate() override { Maybe(Hook::LateUpdate); }
    void OnDisable() override { Maybe(Hook::OnDisable); }
    void OnDestroy() override {
        ++g_destroyed["wrecker"];
        Maybe(Hook::OnDestroy);
    }

private:
    void Maybe(Hook h) {
        if (h != g_hook || done) return;
        done = true;
        SceneObject* o = gameObject();
        switch (g_target) {
        case Target::Self: SceneObject::DestroyImmediate(this); break;
        case Target::Object: SceneObject::DestroyImmediate(o); break;
        case Target::Sibling: SceneObject::DestroyImmediate(o->GetComponent<Victim>()); break;
        case Target::Child:
            if (o->transform()->childCount() > 0) SceneObject::DestroyImmediate(o->transform()->GetChild(0)->gameObject());
            break;
        case Target::Parent:
            if (Transform* p = o->transform()->parent()) SceneObject::DestroyImmediate(p->gameObject());
            break;
        }
    }
};

// A routine that destroys its owner's object on its first run or after a frame, or stops all of
// its owner's routines on its first run; it counts how far it got. After destroying its owner it
// touches nothing of it (the counter is a parameter, kept in the routine's own frame).
class RoutineWrecker : public Behaviour {
    ENGINE_COMPONENT(RoutineWrecker, Behaviour)
public:
    Routine DestroyOwnerAt(int frame, int* ticks) {
        for (int i = 0;; ++i) {
            if (i == frame) SceneObject::DestroyImmediate(gameObject());
            ++*ticks;
            co_await NextFrame();
        }
    }
    Routine StopAllFirst(int* ticks) {
        StopAllRoutines();
        for (;;) {
            ++*ticks;
            co_await NextFrame();
        }
    }
};
} // namespace

ENGINE_REGISTER(Victim) {}
ENGINE_REGISTER(Wrecker) {}
ENGINE_REGISTER(RoutineWrecker) {}

struct HookCase {
    const char* name;
    Hook hook;
    Target target;
    int childDestroyed = 1;  // 0 when the child never woke up (its object went first)
};

class HookDestroys : public EngineFixture, public ::testing::WithParamInterface<HookCase> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_destroyed.clear();
    }
};

// Tree: "parent" > "holder" (Victim, Wrecker) > "child" (Victim); "parent" has a Victim too.
TEST_P(HookDestroys, FreedTargetIsNeverTouchedAndEveryOnDestroyRunsOnce) {
    g_hook = GetParam().hook;
    g_target = GetParam().target;
    SceneObject* parent = SceneObject::Create("parent");
    parent->AddComponent<Victim>();
    SceneObject* holder = SceneObject::Create("holder", parent->transform());
    holder->SetActive(false);  // wakes up with everything in place
    holder->AddComponent<Victim>();
    holder->AddComponent<Wrecker>();
    SceneObject::Create("child", holder->transform())->AddComponent<Victim>();
    Ref<SceneObject> holderRef(holder), parentRef(parent);

    holder->SetActive(true);
    Frames(2);
    if (GetParam().hook == Hook::OnDisable) holderRef->SetActive(false);
    if (holderRef && (GetParam().hook == Hook::OnDestroy || GetParam().hook == Hook::OnDisable))
        SceneObject::DestroyImmediate(holderRef.get());
    Frames(1);
    engine.reset();  // teardown destroys the rest

    for (const char* n : {"parent", "holder", "wrecker"}) EXPECT_EQ(g_destroyed[n], 1) << n;
    EXPECT_EQ(g_destroyed["child"], GetParam().childDestroyed);
}

TEST_F(HookDestroys, AddComponentWhoseAwakeDestroysItGivesNothing) {
    g_hook = Hook::Awake;
    for (Target t : {Target::Self, Target::Object}) {
        g_target = t;
        SceneObject* o = SceneObject::Create("holder");
        EXPECT_EQ(o->AddComponent<Wrecker>(), nullptr);
    }
    Frames(1);
    EXPECT_EQ(g_destroyed["wrecker"], 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HookDestroys,
    ::testing::Values(HookCase{"AwakeSelf", Hook::Awake, Target::Self}, HookCase{"AwakeObject", Hook::Awake, Target::Object, 0},
                      HookCase{"OnEnableObject", Hook::OnEnable, Target::Object, 0},
                      HookCase{"OnEnableSelf", Hook::OnEnable, Target::Self},
                      HookCase{"OnEnableParent", Hook::OnEnable, Target::Parent, 0},
                      HookCase{"StartObject", Hook::Start, Target::Object},
                      HookCase{"FixedUpdateSelf", Hook::FixedUpdate, Target::Self},
                      HookCase{"UpdateSelf", Hook::Update, Target::Self},
                      HookCase{"UpdateObject", Hook::Update, Target::Object},
                      HookCase{"UpdateSibling", Hook::Update, Target::Sibling},
                      HookCase{"UpdateParent", Hook::Update, Target::Parent},
                      HookCase{"LateUpdateObject", Hook::LateUpdate, Target::Object},
                      HookCase{"OnDisableChild", Hook::OnDisable, Target::Child},
                      HookCase{"OnDisableSelf", Hook::OnDisable, Target::Self},
                      HookCase{"OnDisableObject", Hook::OnDisable, Target::Object},
                      HookCase{"OnDisableSibling", Hook::OnDisable, Target::Sibling},
                      HookCase{"OnDestroyChild", Hook::OnDestroy, Target::Child},
                      HookCase{"OnDestroyObject", Hook::OnDestroy, Target::Object},
                      HookCase{"OnDestroyParent", Hook::OnDestroy, Target::Parent}),
    [](const ::testing::TestParamInfo<HookCase>& c) { return std::string(c.param.name); });

class RoutineDestroys : public EngineFixture {};

TEST_F(RoutineDestroys, RoutineDestroyingItsOwnerStopsAtItsNextWait) {
    for (int frame : {0, 2}) {
        int ticks = 0;
        auto* r = SceneObject::Create("r")->AddComponent<RoutineWrecker>();
        r->StartRoutine(r->DestroyOwnerAt(frame, &ticks));
        Frames(4);
        EXPECT_EQ(ticks, frame + 1) << "destroyed on run " << frame;
        EXPECT_EQ(engine->routines().ActiveCount(), 0);
    }
}

TEST_F(RoutineDestroys, StopAllRoutinesOnTheFirstRunStopsTheRoutineItself) {
    int ticks = 0;
    auto* r = SceneObject::Create("r")->AddComponent<RoutineWrecker>();
    RoutineHandle h = r->StartRoutine(r->StopAllFirst(&ticks));
    Frames(3);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(engine->routines().IsRunning(h));
    EXPECT_EQ(engine->routines().ActiveCount(), 0);
}
