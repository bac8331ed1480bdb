// The small menu widgets: platform switch, help popups, tabs, click animations, mode and menu
// switches.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/state/StateFixture.h"
#include "game/ui/DisableOnMode.h"
#include "game/ui/EnableOnPlatform.h"
#include "game/ui/HelpPopup.h"
#include "game/ui/HideOnMenu.h"
#include "game/ui/TabSwitcher.h"
#include "game/ui/TweenOnClick.h"

using engine::SceneObject;
using Platform = engine::Application::Platform;

// Builds each small widget on a fresh scene object and checks what activating, clicking or calling
// it leaves shown, stored or counted. SetUp puts a SessionData in the scene, and the mode and menu
// case writes to it before its widgets look at it. Except for the menu switch, objects are
// switched off while their component is added and filled in, then switched on, so the widget's
// start-up code meets finished fields.
class MenuWidgets : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session = SceneObject::Create("Session")->AddComponent<SessionData>();
        Frames(1);
    }
    SessionData* session = nullptr;
};

TEST_F(MenuWidgets, APlatformSwitchKeepsWhatIsFlaggedForTheRunningPlatform) {
    // Each row sets exactly one of the two flags, so a widget that read the other platform's flag
    // would fail all four rows.
    const struct {
        Platform platform;
        bool android, pc, shown;
    } cases[] = {{Platform::Desktop, false, true, true}, {Platform::Desktop, true, false, false},
                 {Platform::Mobile, true, false, true}, {Platform::Mobile, false, true, false}};
    for (const auto& c : cases) {
        // The platform must be set before the object is activated, because the widget decides at
        // that moment whether to stay on.
        engine::Application::SetPlatformOverride(c.platform);
        SceneObject* o = SceneObject::Create("Thing");
        o->SetActive(false);
        auto* e = o->AddComponent<EnableOnPlatform>();
        e->android = c.android;
        e->pc = c.pc;
        o->SetActive(true);
        EXPECT_EQ(o->activeSelf(), c.shown) << "android " << c.android << ", pc " << c.pc;
    }
}

TEST_F(MenuWidgets, AHelpPopupSwitchedOffStaysHiddenAtTheNextStart) {
    // Each call builds a new popup under the same preference key. The second one therefore stands
    // for the next start of the game, sharing only the stored number with the first.
    auto make = [] {
        SceneObject* o = SceneObject::Create("Help");
        o->SetActive(false);
        auto* h = o->AddComponent<HelpPopup>();
        h->prefsKey = "TestHelp";
        h->toggle = SceneObject::Create("Toggle");
        o->SetActive(true);
        return h;
    };
    HelpPopup* first = make();
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FALSE(first->toggle->activeSelf());
    first->SwitchNeedHelp();
    // The fallback of -1 tells a key that was never written apart from a stored 0.
    EXPECT_EQ(PrefsSaver::GetInt("TestHelp", -1), 0);
    EXPECT_TRUE(first->toggle->activeSelf());
    HelpPopup* second = make();
    EXPECT_FALSE(second->gameObject()->activeSelf());
    // The switch also works on a hidden popup and flips the stored 0 back to 1.
    second->SwitchNeedHelp();
    EXPECT_EQ(PrefsSaver::GetInt("TestHelp", -1), 1);
}

TEST_F(MenuWidgets, SelectingTheCurrentTabLeavesItShown) {
    SceneObject* o = SceneObject::Create("Tabs");
    o->SetActive(false);
    auto* tabs = o->AddComponent<TabSwitcher>();
    // The three lists run in parallel: index i is one tab with its lit and unlit button.
    for (int i = 0; i < 2; ++i) {
        tabs->tabs.emplace_back(SceneObject::Create("Tab"));
        tabs->btnsOn.emplace_back(SceneObject::Create("On"));
        tabs->btnsOff.emplace_back(SceneObject::Create("Off"));
    }
    o->SetActive(true);
    EXPECT_TRUE(tabs->tabs[0]->activeSelf());
    tabs->SelectTab(1);
    EXPECT_FALSE(tabs->tabs[0]->activeSelf());
    EXPECT_TRUE(tabs->btnsOff[0]->activeSelf());
    EXPECT_TRUE(tabs->tabs[1]->activeSelf());
    // Here the old and the new tab are the same object. Showing the new one and then hiding the
    // old one would leave the screen empty.
    tabs->SelectTab(1);
    EXPECT_TRUE(tabs->tabs[1]->activeSelf());
    EXPECT_TRUE(tabs->btnsOn[1]->activeSelf());
    EXPECT_FALSE(tabs->btnsOff[1]->activeSelf());
}

TEST_F(MenuWidgets, AnAnimatedButtonActsTwiceTheAnimationLaterAndASecondPressRestartsTheWait) {
    SceneObject* o = SceneObject::Create("Button");
    o->SetActive(false);
    o->AddComponent<engine::RectTransform>();
    auto* button = o->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    auto* anim = o->AddComponent<engine::TweenAnimation>();
    // The wait is twice the duration, so 0.25 s gives 0.5 s between press and action.
    anim->duration = 0.25f;
    auto* t = o->AddComponent<TweenOnClick>();
    t->tweens.emplace_back(anim);
    o->SetActive(true);
    Frames(1);
    button->onClick.Invoke();
    Frames(20, 0.02);  // 0.4 s
    EXPECT_EQ(clicks, 0);
    // This press comes at 0.4 s. Had the first wait gone on, its action would run 0.1 s later,
    // inside the next 20 frames.
    button->onClick.Invoke();
    Frames(20, 0.02);  // 0.4 s after the second press
    EXPECT_EQ(clicks, 0) << "the wait started again";
    // Now 0.6 s have passed since the second press. A count of one also shows that the first press
    // left no action of its own.
    Frames(10, 0.02);
    EXPECT_EQ(clicks, 1) << "one kept action, 0.5 s after the last press";
}

TEST_F(MenuWidgets, ModeAndMenuSwitches) {
    session->CurrentMode = SessionData::Modes::Mission;
    SceneObject* a = SceneObject::Create("A");
    a->SetActive(false);
    a->AddComponent<DisableOnMode>()->mode = SessionData::Modes::Mission;
    a->SetActive(true);
    EXPECT_FALSE(a->activeSelf());
    session->CurrentGameState = SessionData::GameStates::Menu;
    // This object is active from the start, so the widget hides it as soon as it is added while
    // the state is Menu.
    SceneObject* b = SceneObject::Create("B");
    auto* hide = b->AddComponent<HideOnMenu>();
    EXPECT_FALSE(b->activeSelf());
    hide->EnableMe(true);
    EXPECT_FALSE(b->activeSelf()) << "only in play";
    session->CurrentGameState = SessionData::GameStates::Playmode;
    // The same call is refused in Menu and obeyed in Playmode, so the state is looked up at each
    // call.
    hide->EnableMe(true);
    EXPECT_TRUE(b->activeSelf());
}
