/*
 * Instantiates a small screen from JSON and checks the tween animations its content describes.
 * SetUp finds the objects and components but runs no frame after creating them, so a test can
 * still change flags or add listeners before Start builds the automatic tween. Cover's animation
 * scales Cover itself, while Badge's waits for Play and moves Cover, so the effects of both are
 * read from Cover's transform.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// A popup cover: a scale-in animation on "Cover" whose completion hides "Old" (stored call).
const char* kScreen = R"({
  "name": "Screen", "children": [
    {"name": "Cover", "id": "cover", "scale": [0, 0, 0], "components": [{"type": "TweenAnimation",
      "animationType": "Scale", "endValueV3": [1, 1, 1], "duration": 0.4, "easeType": "Linear",
      "ignoreTimeScale": true, "hasOnComplete": true,
      "onComplete": [{"target": "old", "method": "SetActive", "argument": false}]}]},
    {"name": "Old", "id": "old"},
    {"name": "Badge", "components": [{"type": "TweenAnimation", "target": "cover", "animationType": "LocalMove",
      "endValueV3": [0, 50, 0], "duration": 1, "autoPlay": false, "hasOnComplete": false}]}
  ]
})";
} // namespace

class TweenAnimations : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        tmpl = Template::FromJson(nlohmann::json::parse(kScreen), "screen.json");
        // A fatal failure here ends SetUp and keeps the test body from running, so the dereference
        // below never sees a null template.
        ASSERT_TRUE(tmpl);
        screen = SceneObject::Instantiate(*tmpl);
        cover = screen->transform()->Find("Cover")->gameObject();
        old = screen->transform()->Find("Old")->gameObject();
        anim = cover->GetComponent<TweenAnimation>();
        badge = screen->transform()->Find("Badge")->gameObject()->GetComponent<TweenAnimation>();
        ASSERT_TRUE(anim && badge);
    }
    std::shared_ptr<Template> tmpl;
    SceneObject* screen = nullptr;
    SceneObject* cover = nullptr;
    SceneObject* old = nullptr;
    TweenAnimation* anim = nullptr;
    TweenAnimation* badge = nullptr;
};

TEST_F(TweenAnimations, ContentSetUpPlaysOnRealTimeAndRunsItsStoredCalls) {
    EXPECT_EQ(anim->easeType, Ease::Linear);
    EXPECT_EQ(anim->animationType, TweenAnimation::AnimationType::Scale);
    int codeListener = 0;
    anim->onComplete.AddListener([&] { ++codeListener; });
    Time::SetTimeScale(0);  // a paused game still animates its screens
    // 0.2 s is half of the 0.4 s duration, hence a scale near 0.5. One frame is worth 0.05 of
    // scale, so the tolerance of 0.06 allows for a frame lost or gained at the start.
    Frames(10, 0.02);       // Start builds the tween in the first frame
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_NEAR(cover->transform()->localScale().x, 0.5f, 0.06f);
    EXPECT_TRUE(old->activeSelf());
    Frames(15, 0.02);
    EXPECT_NEAR(cover->transform()->localScale().x, 1, 1e-5);
    EXPECT_FALSE(old->activeSelf()) << "stored completion call ran";
    EXPECT_EQ(codeListener, 1);

    EXPECT_FALSE(badge->tween()) << "autoPlay off: nothing built";
}

TEST_F(TweenAnimations, TheCompletionEventNeedsItsFlag) {
    // Cleared before the first frame. The flag gates the whole event: neither the code listener
    // nor the stored call that hides Old runs, though 0.6 s is well past the end of the tween.
    anim->hasOnComplete = false;
    int calls = 0;
    anim->onComplete.AddListener([&] { ++calls; });
    Frames(30, 0.02);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(old->activeSelf());
}

TEST_F(TweenAnimations, RestartBackwardsAndRewindLikeAPopupTransition) {
    int switches = 0;
    // Lets the automatic run finish first. Its completion comes before any code listener is added,
    // so switches is still 0 when the loop begins.
    Frames(25, 0.02);
    ASSERT_FALSE(anim->IsPlaying());

    // A transition: restart, drop earlier code listeners, listen, and play back when done.
    for (int round = 0; round < 2; ++round) {
        anim->Restart();
        // Without this the second round would have two listeners, and switches would rise by 2
        // instead of 1. The stored call from the content stays.
        anim->onComplete.RemoveAllListeners();
        anim->onComplete.AddListener([&] {
            ++switches;
            anim->PlayBackwards();
        });
        EXPECT_NEAR(cover->transform()->localScale().x, 0, 1e-5) << "restart starts from the beginning";
        // 0.5 s covers the 0.4 s forward run and the first 0.1 s of the way back; the next 25
        // frames cover the remaining 0.3 s.
        Frames(25, 0.02);  // forward to the end, the switch, then backwards
        EXPECT_EQ(switches, round + 1);
        Frames(25, 0.02);
        EXPECT_NEAR(cover->transform()->localScale().x, 0, 1e-5) << "played back to the start";
        EXPECT_EQ(switches, round + 1) << "back at the start is no completion";
    }
    EXPECT_EQ(anim->onComplete.persistentCount(), 1) << "content wiring survives RemoveAllListeners";

    // autoPlay is off, so Play is what sets this tween going. 0.5 s is half its duration, but the
    // content names no ease for it, so the check is a loose lower bound rather than 25.
    badge->Play();
    Frames(25, 0.02);
    EXPECT_GT(cover->transform()->localPosition().y, 10) << "an animation can drive another object";
    // Rewind puts the start value back at once, with no frame in between, and leaves the tween
    // stopped.
    badge->Rewind();
    EXPECT_NEAR(cover->transform()->localPosition().y, 0, 1e-5);
    EXPECT_FALSE(badge->IsPlaying());
}

TEST_F(TweenAnimations, DestroyingTheAnimationStopsItsTween) {
    badge->Play();
    Frames(5, 0.02);
    SceneObject::Destroy(badge->gameObject());
    Frames(1, 0.02);  // destruction happens at the end of this frame
    // Read after the destroying frame, since the tween may still move Cover during it. Only 0.12 s
    // of the 1 s move has passed and Cover itself lives on, so a surviving tween would change y in
    // the frames that follow.
    const float y = cover->transform()->localPosition().y;
    Frames(10, 0.02);
    EXPECT_FLOAT_EQ(cover->transform()->localPosition().y, y);
}
