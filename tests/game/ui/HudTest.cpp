/*
 * Tests the play interface on a small canvas built in code: gated actions, pausing, interface
 * scaling and the notification list. Hud assembles the canvas while it is inactive and then
 * switches it on, and Notifications adds a message template and a MessagesManager to it.
 * DoOnGUIAction hands an action to the PopupSwapper, which runs it once its cover tween has
 * finished, while PauseOn and ButtonResume act at once. Most tests advance time in frames of 0.02
 * s, so expected moments can be counted in frames.
 */
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/state/StateFixture.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/HUDScaler.h"
#include "game/ui/MessageObject.h"
#include "game/ui/MessagesManager.h"
#include "game/ui/PausePopup.h"
#include "game/ui/PopupSwapper.h"

using engine::SceneObject;

namespace {
// A null parent makes a root object. The RectTransform is added here so that each piece can be
// laid out as part of a canvas.
SceneObject* UiObject(const std::string& name, SceneObject* parent) {
    SceneObject* o = SceneObject::Create(name, parent ? parent->transform() : nullptr);
    o->AddComponent<engine::RectTransform>();
    return o;
}
} // namespace

// A gameplay canvas in miniature: the cover transition, the pause popup, one HUD piece.
class Hud : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        root = UiObject("Canvas", nullptr);
        // Kept inactive while it is assembled, so that components start with their fields and
        // references already set when the root is activated at the end.
        root->SetActive(false);
        root->AddComponent<engine::Canvas>();
        scaler = root->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1280, 720};
        canvas = root->AddComponent<BeamCanvas>();
        hudPiece = UiObject("Speed", root);
        pause = UiObject("popupPause", root);
        pausePopup = pause->AddComponent<PausePopup>();
        pause->SetActive(false);
        SceneObject* swap = UiObject("Swapper", root);
        swapper = swap->AddComponent<PopupSwapper>();
        SceneObject* cover = UiObject("Cover", swap);
        cover->AddComponent<engine::Image>();
        auto* fade = cover->AddComponent<engine::TweenAnimation>();
        fade->animationType = engine::TweenAnimation::AnimationType::Fade;
        fade->endValueFloat = 0.5f;
        // 0.1 s is five frames of 0.02 s, the number the transition tests count with.
        fade->duration = 0.1f;
        // Pausing sets the time scale to 0; a cover that followed game time would never finish
        // then, and the waiting action would never run.
        fade->ignoreTimeScale = true;
        fade->autoPlay = false;
        fade->hasOnComplete = true;
        swapper->tween.emplace_back(fade);
        blocker = UiObject("Blocker", swap);
        blocker->AddComponent<engine::Image>();
        blocker->SetActive(false);
        swapper->guiBlocker = blocker;
        canvas->popupPause = pause;
        canvas->popupSwapperMain = swapper;
        canvas->disableOnPause.emplace_back(hudPiece);
        root->SetActive(true);
        Frames(1, 0.02);
    }

    SceneObject* root = nullptr;
    SceneObject* hudPiece = nullptr;
    SceneObject* pause = nullptr;
    SceneObject* blocker = nullptr;
    engine::CanvasScaler* scaler = nullptr;
    BeamCanvas* canvas = nullptr;
    PausePopup* pausePopup = nullptr;
    PopupSwapper* swapper = nullptr;
};

TEST_F(Hud, AGatedActionRunsBehindTheCoverAndTheBlockerLiftsAfterAFifthOfASecond) {
    std::vector<std::string> ran;
    canvas->DoOnGUIAction([&] { ran.push_back("first"); });
    EXPECT_TRUE(blocker->activeSelf());
    EXPECT_TRUE(ran.empty());
    // Three frames are 0.06 s, short of the 0.1 s the cover needs. After five more, at 0.16 s,
    // both actions have run in the order they were given while the blocker is still up. Twelve
    // more reach 0.40 s, and by then it is down.
    Frames(3, 0.02);
    EXPECT_TRUE(ran.empty()) << "the action waits for the screen to be covered";
    // A second action while the screen is being covered joins the first instead of dropping it.
    canvas->DoOnGUIAction([&] { ran.push_back("second"); });
    Frames(5, 0.02);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(blocker->activeSelf());
    Frames(12, 0.02);
    EXPECT_FALSE(blocker->activeSelf());
    // Each later action runs once, in its own transition.
    canvas->DoOnGUIAction([&] { ran.push_back("third"); });
    Frames(10, 0.02);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(Hud, AGatedActionRunsOnRealTimeWhilePausedAndAtOnceWithoutACover) {
    int ran = 0;
    engine::Time::SetTimeScale(0);
    canvas->DoOnGUIAction([&] { ++ran; });
    Frames(10, 0.02);
    EXPECT_EQ(ran, 1);
    // Without a swapper there is no cover to wait for, so the action runs inside the call, and the
    // count is 2 with no frame in between.
    canvas->popupSwapperMain.Reset();
    canvas->DoOnGUIAction([&] { ++ran; });
    EXPECT_EQ(ran, 2);
}

TEST_F(Hud, PauseFreezesGameTimeAndHidesTheHudAndResumeRestoresTheSpeedInForce) {
    struct Case {
        float before;
    };
    // The second case starts from slow motion at 0.3, which shows that resuming restores the
    // earlier speed and not a fixed 1.
    for (Case c : {Case{1.0f}, Case{0.3f}}) {
        SCOPED_TRACE(c.before);
        engine::Time::SetTimeScale(c.before);
        canvas->PauseOn();
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_TRUE(pause->activeSelf());
        EXPECT_FALSE(hudPiece->activeSelf());
        EXPECT_TRUE(canvas->paused());
        // Pausing again (the button while paused) keeps the speed noted first.
        canvas->PauseOn();
        const float t = engine::Time::time();
        Frames(5, 0.02);
        EXPECT_EQ(engine::Time::time(), t);
        pausePopup->ButtonResume();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.before);
        EXPECT_FALSE(pause->activeSelf());
        EXPECT_TRUE(hudPiece->activeSelf());
    }
}

TEST_F(Hud, EscapeTogglesThePause) {
    // One frame with the key down and one with it up make a full press, so the next call counts as
    // a new press and not as a key still held.
    auto esc = [&] {
        engine::Input::InjectKey(engine::KeyCode::Escape, true);
        Frames(1, 0.02);
        engine::Input::InjectKey(engine::KeyCode::Escape, false);
        Frames(1, 0.02);
    };
    esc();
    EXPECT_TRUE(canvas->paused());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    esc();
    EXPECT_FALSE(canvas->paused());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(Hud, TheInterfaceScaleDividesEachScalersHeightRecordedAtCreation) {
    SceneObject* holder = UiObject("Scaler", root);
    holder->SetActive(false);  // fields first, as a template sets them, then creation
    auto* hs = holder->AddComponent<HUDScaler>();
    hs->scalers.emplace_back(scaler);
    holder->SetActive(true);
    ASSERT_EQ(hs->baseYs, std::vector<float>{720});
    GameData::UIScale(2);
    EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 360);
    EXPECT_FLOAT_EQ(scaler->referenceResolution.x, 1280);
    // The height is worked out from the recorded 720 and not from the current value: scale 2 gives
    // 720 / 2 = 360, and scale 1 gives 720 again. Dividing the current 360 by 1 would have left it
    // at 360.
    GameData::UIScale(1);
    EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 720);
    hs->scaleMultiplicator = 2;
    // The multiplier joins the divisor: 720 / (1 * 2) = 360.
    hs->ApplyScale(1);
    EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 360);
    hs->ApplyScale(0);
    EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 360) << "a zero scale is refused";
    SceneObject::DestroyImmediate(hs);
    // A listener that was still attached would set 720 / (3 * 2) = 120 here, so an unchanged 360
    // shows that destroying the component removed it.
    GameData::UIScale(3);  // no listener left behind
    EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 360);
}

// The notification list with a template of its own.
class Notifications : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        log = UiObject("Log", root);
        tmpl = UiObject("Message", root);
        // The template lives in the scene but stays inactive, so it is not shown itself and serves
        // just as the source for message copies.
        tmpl->SetActive(false);
        auto* text = UiObject("Text", tmpl)->AddComponent<engine::Text>();
        auto* icon = UiObject("Icon", tmpl)->AddComponent<engine::Image>();
        auto* mo = tmpl->AddComponent<MessageObject>();
        mo->messageText = text;
        mo->messageIcon = icon;
        // The sprites have no texture. The tests compare the shared pointers, so two distinct
        // objects are enough to tell the icons apart.
        info = std::make_shared<engine::Sprite>(nullptr, 4, 4, engine::Rect(0, 0, 4, 4));
        critical = std::make_shared<engine::Sprite>(nullptr, 8, 8, engine::Rect(0, 0, 8, 8));
        mo->infoMsgSprite = info;
        mo->criticalSprite = critical;
        manager = root->AddComponent<MessagesManager>();
        manager->logTransform = log->transform();
        manager->messageTemplate = tmpl;
    }
    // An object marked for destruction can still be listed among the children, so it is left out
    // of the count along with inactive ones.
    int Shown() const {
        int n = 0;
        for (const auto& c : log->children()) n += c->activeSelf() && !c->IsPendingDestroy() ? 1 : 0;
        return n;
    }
    SceneObject* log = nullptr;
    SceneObject* tmpl = nullptr;
    MessagesManager* manager = nullptr;
    std::shared_ptr<engine::Sprite> info, critical;
};

TEST_F(Notifications, FourShowAtOnceAndTheFifthWhenTheFirstExpires) {
    manager->SendNotification("door destroyed", MessagesManager::MessageType::Info);  // 1 s
    // The one-second message goes first so that its slot is the first to free up. Five messages
    // are sent for four places, which leaves "hood damaged 3" in the queue. After 56 frames, 1.12
    // s, the first has expired and the queued one has taken its place, while the others still have
    // most of their 3 s left.
    for (int i = 0; i < 4; ++i) manager->SendNotification("hood damaged " + std::to_string(i), MessagesManager::MessageType::Critical);  // 3 s
    Frames(1, 0.02);
    EXPECT_EQ(Shown(), 4);
    EXPECT_EQ(manager->messagesQueue.size(), 1u);
    Frames(55, 0.02);  // 1.12 s
    EXPECT_EQ(Shown(), 4);
    EXPECT_TRUE(manager->messagesQueue.empty());
    ASSERT_EQ(manager->messagesObjects.size(), 4u);
    EXPECT_EQ(manager->messagesObjects.back()->messageText->text, "hood damaged 3");
}

TEST_F(Notifications, AnUnknownTypeUsesTheInfoIconAndLifetimeAndPauseFreezesTheCountdown) {
    // 7 matches no message type, so the info icon and its lifetime of 1 s apply.
    manager->SendNotification("seven", 7);
    Frames(1, 0.02);
    ASSERT_EQ(manager->messagesObjects.size(), 1u);
    MessageObject* m = manager->messagesObjects.front().get();
    EXPECT_EQ(m->messageIcon->sprite, info);
    EXPECT_EQ(m->messageText->text, "seven");
    EXPECT_NEAR(m->TimeToDisapear, 1.0f - 0.02f, 1e-4);
    engine::Time::SetTimeScale(0);
    // 100 frames are 2 s of real time, twice the lifetime, yet the countdown stays at 0.98 because
    // it follows game time.
    Frames(100, 0.02);
    EXPECT_NEAR(m->TimeToDisapear, 1.0f - 0.02f, 1e-4);
    engine::Time::SetTimeScale(1);
    // 60 frames are 1.2 s, more than the remaining 0.98 s, so the message expires and also leaves
    // the manager's list.
    Frames(60, 0.02);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(manager->messagesObjects.empty());
}
