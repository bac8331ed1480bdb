/*
 * Steps tweens through frames of fixed length and compares what they write with values worked out
 * by hand, mostly with linear easing, where progress is simply elapsed time over duration. A
 * Tweener call starts the tween and returns a reference, on which chained setters configure it
 * before the next frame advances it. Where a test needs the tween later it holds a Ref, which
 * reads empty once the tween has been killed. The easing curves are checked directly, without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/FadeTargets.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// A component with an opacity, as images and texts have.
class Tinted : public Behaviour {
    ENGINE_COMPONENT(Tinted, Behaviour)
public:
    float alpha = 1;
};
// Runs during static initialisation, before any test, so Fade can find the getter and setter for
// Tinted. The bool exists to trigger the call and is never read.
[[maybe_unused]] const bool g_fade = [] {
    FadeTargets::Register<Tinted>([](const Tinted& t) { return t.alpha; }, [](Tinted& t, float a) { t.alpha = a; });
    return true;
}();
} // namespace

ENGINE_REGISTER(Tinted) { t.Field("alpha", &Tinted::alpha); }

class Tweens : public EngineFixture {
protected:
    Transform* Make(const char* name = "box") { return SceneObject::Create(name)->transform(); }
    static void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so the values from Linear to InOutBounce must be contiguous and in
    // the same order as the names table.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 0), 0) << EnumNames<Ease>::names()[e];
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1), 1, 1e-6) << EnumNames<Ease>::names()[e];
        EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), -0.5f), 0) << "clamped";
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.5f), 1, 1e-6) << "clamped";
    }
    // Values at the halfway point: InQuad gives 0.5 squared, 0.25, and OutQuad mirrors it to 1 -
    // 0.25 = 0.75. The cubic pair gives 0.125 and 0.875 in the same way.
    const std::pair<Ease, float> mid[] = {{Ease::Linear, 0.5f},    {Ease::InQuad, 0.25f},   {Ease::OutQuad, 0.75f},
                                          {Ease::InOutQuad, 0.5f}, {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f},
                                          {Ease::InOutSine, 0.5f}, {Ease::OutBounce, 0.765625f}};
    for (auto [e, v] : mid) EXPECT_NEAR(EaseValue(e, 0.5f), v, 1e-5) << EnumNames<Ease>::names()[static_cast<int>(e)];
    // The clamp applies to the input time, not to the result: back curves leave the 0 to 1 range
    // between their ends.
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1) << "back overshoots";
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0);
}

TEST_F(Tweens, GameTimeTweensFreezeAtTimeScaleZeroRealTimeOnesDoNot) {
    Transform* game = Make("game");
    Transform* real = Make("real");
    Tweener::MoveLocal(*game, {10, 0, 0}, 1).SetEase(Ease::Linear);
    // SetUpdate(true) makes this tween advance by real time, whatever the time scale.
    Tweener::MoveLocal(*real, {10, 0, 0}, 1).SetEase(Ease::Linear).SetUpdate(true);

    Time::SetTimeScale(0.5f);
    Frames(10, 0.05);  // 0.5 s of real time, 0.25 s of game time
    ExpectNear(game->localPosition(), {2.5f, 0, 0});
    ExpectNear(real->localPosition(), {5, 0, 0});

    Time::SetTimeScale(0);
    Frames(10, 0.05);
    ExpectNear(game->localPosition(), {2.5f, 0, 0});
    ExpectNear(real->localPosition(), {10, 0, 0});
    EXPECT_EQ(Tweener::activeCount(), 1) << "the real-time tween completed and was killed";

    Time::SetTimeScale(1);
    // 1 s of game time is more than the 0.75 s the frozen tween still needs.
    Frames(20, 0.05);
    ExpectNear(game->localPosition(), {10, 0, 0});
    EXPECT_EQ(Tweener::activeCount(), 0);
}

TEST_F(Tweens, DelayWaitsAndTheStartIsTakenWhenItEnds) {
    Transform* t = Make();
    Tweener::MoveLocal(*t, {0, 4, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(10, 0.04);  // 0.4 s: still waiting
    ExpectNear(t->localPosition(), {0, 0, 0});
    t->SetLocalPosition({0, 2, 0});  // moved by something else during the delay
    // The frames add up to 1 s, less the 0.5 s delay. Starting from y = 2, half of the way to 4 is
    // 3; a start taken at creation would give 2.
    Frames(10, 0.06);                // 0.6 s: 0.5 s into the move
    ExpectNear(t->localPosition(), {0, 3, 0});
}

TEST_F(Tweens, YoyoLoopsPulseBetweenTheEnds) {
    Transform* t = Make();
    // A loop count of -1 repeats without end. One leg lasts 0.5 s, so a full pulse takes 1 s: 1.1
    // at 0.25 s, 1.2 at 0.5 s and back to 1 at 1 s.
    Tweener::Scale(*t, {1.2f, 1.2f, 1.2f}, 0.5f).SetEase(Ease::Linear).SetLoops(-1, Tween::LoopType::Yoyo);
    Frames(25, 0.01);
    ExpectNear(t->localScale(), {1.1f, 1.1f, 1.1f});
    Frames(25, 0.01);
    ExpectNear(t->localScale(), {1.2f, 1.2f, 1.2f});
    Frames(50, 0.01);
    ExpectNear(t->localScale(), {1, 1, 1});
    Frames(300, 0.01);  // three more full pulses
    ExpectNear(t->localScale(), {1, 1, 1}, 1e-3f);
}

TEST_F(Tweens, CompletionRestartAndPlayingBackwards) {
    Transform* t = Make();
    int completed = 0, rewound = 0;
    // The Ref is needed to steer the tween after it completes, and SetAutoKill(false) is what
    // keeps it from being killed at that point.
    Ref<Tween> tw(&Tweener::MoveLocal(*t, {0, 0, 8}, 0.5f)
                       .SetEase(Ease::Linear)
                       .SetAutoKill(false)
                       .OnComplete([&] { ++completed; })
                       .OnRewind([&] { ++rewound; }));
    Frames(30, 0.02);
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(tw) << "kept alive without auto-kill";
    EXPECT_TRUE(tw->isComplete());

    tw->PlayBackwards();
    // 0.25 s is half of the 0.5 s duration, so z has come back from 8 to 4.
    Frames(10, 0.025);
    ExpectNear(t->localPosition(), {0, 0, 4});
    Frames(20, 0.025);
    ExpectNear(t->localPosition(), {0, 0, 0});
    EXPECT_EQ(rewound, 1);
    EXPECT_EQ(completed, 1) << "reaching the start backwards is not a completion";

    // Moves the object away to show that Restart returns to the start stored on the first run, z =
    // 0, instead of reading the present -20. It applies that value at once, before a frame runs.
    t->SetLocalPosition({0, 0, -20});
    tw->Restart();
    ExpectNear(t->localPosition(), {0, 0, 0});
    Frames(30, 0.02);
    EXPECT_EQ(completed, 2);
    ExpectNear(t->localPosition(), {0, 0, 8});
}

TEST_F(Tweens, AutoKilledTweensReadEmptyAfterCompleting) {
    Transform* t = Make();
    int completed = 0;
    // Same set-up without SetAutoKill(false): completion calls back once, then the tween is killed
    // and the Ref empties.
    Ref<Tween> tw(&Tweener::MoveLocal(*t, {1, 0, 0}, 0.1f).OnComplete([&] { ++completed; }));
    Frames(10, 0.02);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw);
}

TEST_F(Tweens, KillByObjectByIdAndWhenTheTargetDies) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* c = Make("c");
    int callbacks = 0;
    Tweener::MoveLocal(*a, {1, 0, 0}, 1).OnComplete([&] { ++callbacks; });
    Tweener::Scale(*a, {2, 2, 2}, 1).OnComplete([&] { ++callbacks; });
    Tweener::MoveLocal(*b, {1, 0, 0}, 1).SetId("camera").OnComplete([&] { ++callbacks; });
    Tweener::MoveLocal(*c, {1, 0, 0}, 1).OnComplete([&] { ++callbacks; });
    EXPECT_TRUE(Tweener::IsTweening(*a->gameObject()));
    // Kills both tweens on a without completing them, so neither callback runs.
    EXPECT_EQ(Tweener::Kill(*a->gameObject()), 2);
    EXPECT_FALSE(Tweener::IsTweening(*a->gameObject()));
    // The second argument completes the tween before killing it: b jumps to its end value and its
    // callback brings the count to 1.
    EXPECT_EQ(Tweener::Kill("camera", true), 1);
    ExpectNear(b->localPosition(), {1, 0, 0});
    EXPECT_EQ(callbacks, 1);

    SceneObject::Destroy(c->gameObject());
    // 1.2 s is longer than the 1 s tween on c, so its callback would have run by now had the tween
    // outlived its object.
    Frames(60, 0.02);
    EXPECT_EQ(callbacks, 1) << "a tween whose object is gone ends quietly";
    EXPECT_EQ(Tweener::activeCount(), 0);
}

TEST_F(Tweens, RelativeAndFromTweens) {
    Transform* t = Make();
    t->SetLocalPosition({1, 1, 1});
    // The value is an offset from the start: (1, 1, 1) + (0, 2, 0) = (1, 3, 1).
    Tweener::MoveLocal(*t, {0, 2, 0}, 0.2f).SetRelative();
    Frames(20, 0.02);
    ExpectNear(t->localPosition(), {1, 3, 1});

    // From swaps the ends: the scale runs from the given 0 to the current 1. The start value is
    // applied immediately, so the object does not show its old scale for a frame.
    Tweener::Scale(*t, {0, 0, 0}, 0.2f).SetEase(Ease::Linear).From();
    ExpectNear(t->localScale(), {0, 0, 0});
    Frames(5, 0.02);
    ExpectNear(t->localScale(), {0.5f, 0.5f, 0.5f});
    Frames(10, 0.02);
    ExpectNear(t->localScale(), {1, 1, 1});
}

TEST_F(Tweens, EulerRotationTakesTheShortWayUnlessRelative) {
    Transform* t = Make();
    t->SetLocalEulerAngles({0, 350, 0});
    // From 350 to 10 is taken as +20 degrees, so a quarter of the way is 355. Blending the plain
    // numbers would give 265.
    Tweener::RotateLocalEuler(*t, {0, 10, 0}, 1).SetEase(Ease::Linear);
    Frames(25, 0.01);
    EXPECT_NEAR(t->localEulerAngles().y, 355, 0.01) << "through 0, not back through 180";
    Frames(25, 0.01);
    const float y = t->localEulerAngles().y;
    // Halfway is exactly the wrap point, where the angle may read as just above 0 or just below
    // 360.
    EXPECT_TRUE(std::abs(y) < 0.01f || std::abs(y - 360) < 0.01f) << y;
    Frames(50, 0.01);
    EXPECT_NEAR(t->localEulerAngles().y, 10, 0.01);

    Transform* spinner = Make("spinner");
    // Taken the short way, 360 degrees would be no turn at all. A relative tween keeps the full
    // amount, so half the time gives 180.
    Tweener::RotateLocalEuler(*spinner, {0, 360, 0}, 1).SetEase(Ease::Linear).SetRelative();
    Frames(25, 0.02);
    EXPECT_NEAR(spinner->localEulerAngles().y, 180, 0.01);

    Transform* r = Make("quat");
    Tweener::Rotate(*r, Quaternion::Euler(0, 90, 0), 1).SetEase(Ease::Linear);
    Frames(25, 0.02);
    EXPECT_NEAR(Quaternion::Angle(r->rotation(), Quaternion::Euler(0, 45, 0)), 0, 0.05);
}

TEST_F(Tweens, FadeDrivesEveryFadeableComponentFromItsOwnAlpha) {
    SceneObject* o = SceneObject::Create("label");
    auto* a = o->AddComponent<Tinted>();
    auto* b = o->AddComponent<Tinted>();
    b->alpha = 0.5f;
    // Both components head for 0 from their own alpha. Halfway, 1 has become 0.5 and 0.5 has
    // become 0.25; a shared start value would make them equal.
    Tweener::Fade(*o, 0, 1).SetEase(Ease::Linear);
    Frames(25, 0.02);
    EXPECT_NEAR(a->alpha, 0.5f, 1e-4);
    EXPECT_NEAR(b->alpha, 0.25f, 1e-4);
    Frames(25, 0.02);
    EXPECT_NEAR(a->alpha, 0, 1e-5);
    EXPECT_NEAR(b->alpha, 0, 1e-5);
}

TEST_F(Tweens, FloatTweensAndCallbacksThatStartNewTweens) {
    float v = 2;
    Tweener::Value(0, 10, 0.5f, [&](float x) { v = x; }).SetEase(Ease::Linear);
    Frames(5, 0.05);
    // Value takes its start from the argument, not from v: halfway from 0 to 10 is 5, and the
    // initial 2 plays no part.
    EXPECT_NEAR(v, 5, 1e-4);

    float w = 1;
    // Float reads its start through the getter. The chained tween is created when w has reached 3,
    // so its first frame, half of its 0.1 s, brings w to 1.5.
    Tweener::Float([&] { return w; }, [&](float x) { w = x; }, 3, 0.1f)
        .OnComplete([&] { Tweener::Float([&] { return w; }, [&](float x) { w = x; }, 0, 0.1f).SetEase(Ease::Linear); });
    Frames(2, 0.05);
    EXPECT_FLOAT_EQ(w, 3) << "the chained tween waits for the next frame";
    Frames(1, 0.05);
    EXPECT_NEAR(w, 1.5f, 1e-4);
    Frames(1, 0.05);
    EXPECT_FLOAT_EQ(w, 0);
}

TEST_F(Tweens, UiFadesUseTheGroupOverTheGraphics) {
    SceneObject* panel = SceneObject::Create("panel");
    panel->AddComponent<RectTransform>();
    auto* image = panel->AddComponent<Image>();
    Tweener::Fade(*panel, 0.2f, 0.5f).SetEase(Ease::Linear);
    Frames(25, 0.02);
    EXPECT_NEAR(image->color.a, 0.2f, 1e-5) << "an image fades its colour's alpha";

    auto* group = panel->AddComponent<CanvasGroup>();
    // The first fade left this at 0.2. Setting it to 1 makes any further write to the image show
    // up in the last check.
    image->color.a = 1;
    Tweener::Fade(*panel, 0, 0.5f).SetEase(Ease::Linear);
    Frames(25, 0.02);
    EXPECT_NEAR(group->alpha, 0, 1e-5);
    EXPECT_FLOAT_EQ(image->color.a, 1) << "the group covers the image: it does not fade twice";
}
