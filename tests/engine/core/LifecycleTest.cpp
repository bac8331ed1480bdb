/*
 * Pins down when the engine calls each behaviour hook, by having probe components write their
 * calls to one shared list that the tests compare with the expected order. A test builds objects,
 * runs frames through the fixture and takes the list, which also empties it for the next step. The
 * cases cover frame order, physics steps, activation, deferred destruction, lookup and paused
 * updates. A default frame lasts 0.02 s, the same as one physics step, so it normally runs each
 * hook once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Shared by all probes, so the order of calls between different objects shows as well as the order
// within one.
std::vector<std::string> g_calls;

class Probe : public Behaviour {
    ENGINE_COMPONENT(Probe, Behaviour)
public:
    // On an active object Awake and OnEnable run inside AddComponent, before a test can set this,
    // so those two calls are logged as "p" unless the object was inactive at the time.
    std::string tagName = "p";
    void Awake() override { g_calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tagName + ".OnEnable"); }
    void Start() override { g_calls.push_back(tagName + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(tagName + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(tagName + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tagName + ".OnDestroy"); }
};

// Adds another probe from inside Update: the new one must start in the next frame.
class Spawner : public Behaviour {
    ENGINE_COMPONENT(Spawner, Behaviour)
public:
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        auto* p = SceneObject::Create("late")->AddComponent<Probe>();
        p->tagName = "late";
    }
};
} // namespace

// Pauses its target in one physics step and resumes it in the next.
class PauseToggler : public Behaviour {
    ENGINE_COMPONENT(PauseToggler, Behaviour)
public:
    Component* target = nullptr;
    // Flips the state on every physics step, so the target is paused after the first step and
    // running again after the second.
    void FixedUpdate() override { target->PauseUpdates(!target->updatesPaused()); }
};

ENGINE_REGISTER(Probe) { t.Field("tagName", &Probe::tagName); }
ENGINE_REGISTER(PauseToggler) {}
ENGINE_REGISTER(Spawner) {}

class Lifecycle : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The list is global and would otherwise carry calls over from the test before.
        g_calls.clear();
    }
    // Returns the calls since the last Take and empties the list, so each expectation covers only
    // the steps just before it.
    std::vector<std::string> Take() {
        auto c = g_calls;
        g_calls.clear();
        return c;
    }
};

TEST_F(Lifecycle, FrameOrderAndStartOnce) {
    auto* p = SceneObject::Create("a")->AddComponent<Probe>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Frames(1);
    // Start waits for the first frame and comes ahead of that frame's physics step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    // Two physics steps in a 0.04 s frame, none in a 0.01 s frame until the accumulator fills.
    Frames(1, 0.04);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.FixedUpdate", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    Frames(1, 0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Update", "p.LateUpdate"}));
    // The two 0.01 s frames together fill one 0.02 s step, so the physics hook returns here.
    Frames(1, 0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.FixedUpdate", "p.Update", "p.LateUpdate"}));
    (void)p;
}

TEST_F(Lifecycle, StepsPerFrameAreCapped) {
    SceneObject::Create("a")->AddComponent<Probe>();
    // Gets Start and the first round out of the way before the long frame is measured.
    Frames(1);
    Take();
    Time::SetMaxStepsPerFrame(3);
    Frames(1, 0.3);  // would be 15 steps
    const auto calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.FixedUpdate"), 3);
    // Time beyond the cap is dropped, not saved up: three steps use 0.06 s of the 0.3 s, and less
    // than one step may remain. Otherwise the next frames would have to catch up.
    EXPECT_LT(engine->time().accumulator, engine->time().fixedDeltaTime);
}

TEST_F(Lifecycle, AddedDuringFrameStartsNextFrame) {
    SceneObject::Create("s")->AddComponent<Spawner>();
    Frames(1);
    // The probe is created during the Update round, yet gets neither Start nor the LateUpdate that
    // follows in the same frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));  // named after Awake
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    SceneObject* o = SceneObject::Create("a");
    // Deactivated before the component is added, so that AddComponent does not wake it.
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>();
    Frames(2);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    // No frame has run since the activation, so Start is still owed when the object goes inactive
    // again.
    o->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(false);
    o->SetActive(true);  // disabled behaviour: no OnEnable
    EXPECT_TRUE(Take().empty());
    // Awake is not repeated; enabling on an active object calls OnEnable at once.
    p->SetEnabled(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnEnable"}));
    Frames(1);
    // The first frame that finds the probe both active and enabled delivers the Start left over
    // from before.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, ParentActivationReachesChildrenInHierarchyOrder) {
    SceneObject* root = SceneObject::Create("root");
    root->SetActive(false);
    SceneObject* a = SceneObject::Create("a", root->transform());
    SceneObject* b = SceneObject::Create("b", a->transform());
    // The root is inactive, so Awake is put off for the whole tree and the names are set in time
    // to appear in the log.
    root->AddComponent<Probe>()->tagName = "root";
    a->AddComponent<Probe>()->tagName = "a";
    b->AddComponent<Probe>()->tagName = "b";
    EXPECT_FALSE(b->activeInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
    // Each object finishes both Awake and OnEnable before its child begins.
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable", "b.Awake",
                                                "b.OnEnable"}));
    a->SetActive(false);
    // b keeps its own flag; only the state inherited from its parent changes.
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "b.OnDisable"}));
}

TEST_F(Lifecycle, DestructionIsDeferredAndHandlesEmpty) {
    SceneObject* o = SceneObject::Create("a");
    SceneObject* child = SceneObject::Create("child", o->transform());
    auto* p = o->AddComponent<Probe>();
    // The references turn empty when their object is freed. The raw pointers do not, so after the
    // next frame only the references may be used.
    Ref<SceneObject> ro(o), rc(child);
    Ref<Probe> rp(p);
    Frames(1);
    Take();
    SceneObject::Destroy(o);
    EXPECT_TRUE(ro) << "still alive until the end of the frame";
    EXPECT_TRUE(o->IsPendingDestroy());
    Frames(1);
    EXPECT_FALSE(ro);
    // The child was never destroyed by name; it goes with its parent.
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rp);
    EXPECT_EQ(ro.get(), nullptr);
    // Destroyed at the end of the frame: it still updated in that frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.FixedUpdate", "p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(SceneObject::Find("a"), nullptr);
}

TEST_F(Lifecycle, DestroyComponentAndDelayedDestroy) {
    SceneObject* o = SceneObject::Create("a");
    auto* p = o->AddComponent<Probe>();
    Ref<Probe> rp(p);
    SceneObject::Destroy(p);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr) << "a component being destroyed is not found";
    Frames(1);
    EXPECT_FALSE(rp);
    // Destroying a component leaves its object alive.
    EXPECT_TRUE(Ref<SceneObject>(o));

    Ref<SceneObject> ro(o);
    // The delay of 0.1 s is five frames of 0.02 s: four reach 0.08 s and the fifth completes it.
    SceneObject::Destroy(o, 0.1f);
    Frames(4);  // 0.08 s
    EXPECT_TRUE(ro);
    Frames(1);
    EXPECT_FALSE(ro);
}

TEST_F(Lifecycle, TransformCannotBeDestroyedAlone) {
    SceneObject* o = SceneObject::Create("a");
    LogCapture log;
    SceneObject::Destroy(o->transform());
    Frames(1);
    EXPECT_TRUE(log.Contains("transform", LogLevel::Error));
    // The request is refused with an error, so every object keeps its transform.
    EXPECT_NE(o->transform(), nullptr);
}

TEST_F(Lifecycle, LookupInChildrenAndParentsInHierarchyOrder) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a", root->transform());
    SceneObject* a1 = SceneObject::Create("a1", a->transform());
    SceneObject* b = SceneObject::Create("b", root->transform());
    // The probes are added in the order a1, b, a, so the expected order below can only come from
    // the hierarchy, not from creation.
    auto* pa1 = a1->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    auto* pa = a->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{pa, pa1, pb}));
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pa);
    a->SetActive(false);
    // With a inactive, a1 below it is skipped too, although its own flag is still on; passing true
    // includes both.
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{pb}));
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{pa, pa1, pb}));
    // The search starts at a1 itself, which counts as inactive through its parent, so nothing is
    // found without the flag.
    EXPECT_EQ(a1->GetComponentInParent<Probe>(), nullptr);
    EXPECT_EQ(a1->GetComponentInParent<Probe>(true), pa1);
    a->SetActive(true);
    // The nearest comes first, beginning with the object's own component.
    EXPECT_EQ(a1->GetComponentsInParent<Probe>(), (std::vector<Probe*>{pa1, pa}));
    EXPECT_EQ(SceneObject::FindObjectsOfType<Probe>().size(), 3u);
    // A scene path starts with the root's name, while a transform's Find takes a path relative to
    // itself.
    EXPECT_EQ(SceneObject::Find("root/a/a1"), a1);
    EXPECT_EQ(root->transform()->Find("a/a1"), a1->transform());
}

TEST_F(Lifecycle, PausedUpdatesStopAndResumeInTheirOldPlace) {
    auto* a = SceneObject::Create("a")->AddComponent<Probe>();
    auto* b = SceneObject::Create("b")->AddComponent<Probe>();
    auto* c = SceneObject::Create("c")->AddComponent<Probe>();
    a->tagName = "a";
    b->tagName = "b";
    c->tagName = "c";
    Frames(1);
    Take();
    b->PauseUpdates(true);
    Frames(1);
    // Each hook runs across all objects before the next hook begins, and b is left out of every
    // round.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "c.FixedUpdate", "a.Update", "c.Update", "a.LateUpdate",
                                                "c.LateUpdate"}));
    // Disabled and enabled again while paused, with a compaction in between: still paused.
    a->SetEnabled(false);
    b->SetEnabled(false);
    Frames(1);
    // Enabling does not lift the pause; the two states are kept apart.
    b->SetEnabled(true);
    Take();
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.FixedUpdate", "c.Update", "c.LateUpdate"}));
    a->SetEnabled(true);
    Frames(1);
    Take();
    b->PauseUpdates(false);
    Frames(1);
    // Enabling again puts a component behind those already running. b was enabled before a, so the
    // order is now c, b, a, and b resumes in the place it got while paused.
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.FixedUpdate", "b.FixedUpdate", "a.FixedUpdate", "c.Update",
                                                "b.Update", "a.Update", "c.LateUpdate", "b.LateUpdate", "a.LateUpdate"}));
    EXPECT_FALSE(b->updatesPaused());
}

TEST_F(Lifecycle, APausedComponentStartsAndIsDestroyedAsUsual) {
    auto* p = SceneObject::Create("a")->AddComponent<Probe>();
    p->PauseUpdates(true);
    EXPECT_TRUE(p->updatesPaused());
    Take();
    Frames(2);
    // A pause holds back the three update hooks but not Start, and the second frame adds nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start"}));
    SceneObject::Destroy(p->gameObject());
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
    // The freed entry left the lists: later frames run the others as before.
    auto* q = SceneObject::Create("q")->AddComponent<Probe>();
    q->tagName = "q";
    Take();
    Frames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"q.Start", "q.FixedUpdate", "q.Update",
                                                "q.LateUpdate", "q.FixedUpdate", "q.Update", "q.LateUpdate"}));
}

TEST_F(Lifecycle, AComponentPausedOrResumedByAnEarlierOneChangesInTheSameRound) {
    // Created first, so its FixedUpdate runs before p's in each round.
    auto* toggler = SceneObject::Create("toggler")->AddComponent<PauseToggler>();
    auto* p = SceneObject::Create("p")->AddComponent<Probe>();
    toggler->target = p;
    Take();
    Frames(1);  // both start; the toggler pauses p before its turn
    // Start comes before the physics round, so p still gets it. The pause then also covers Update
    // and LateUpdate of the same frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start"}));
    Frames(1);  // and resumes it before its turn
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}
