#include <gtest/gtest.h>

#include <vector>

#include "UIFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"

using namespace engine;

class ControlsTest : public UIFixture {
protected:
    // A 200-wide horizontal slider at the screen centre: track, fill inside a fill area, handle.
    Slider* MakeSlider(float min, float max, bool whole) {
        RectTransform* root = Element("Slider", nullptr, {0, 0}, {200, 20});
        auto* s = root->gameObject()->AddComponent<Slider>();
        ImageElement("Background", root->transform(), {0, 0}, {200, 20})->rectTransform()->Stretch();
        RectTransform* fillArea = Element("FillArea", root->transform(), {0, 0}, {0, 0});
        fillArea->Stretch();
        RectTransform* fill = ImageElement("Fill", fillArea->transform(), {0, 0}, {0, 0})->rectTransform();
        fill->SetSizeDelta({0, 0});
        RectTransform* handleArea = Element("HandleArea", root->transform(), {0, 0}, {0, 0});
        handleArea->Stretch();
        RectTransform* handle = ImageElement("Handle", handleArea->transform(), {0, 0}, {20, 0})->rectTransform();
        s->fillRect = fill;
        s->handleRect = handle;
        s->SetMinValue(min);
        s->SetMaxValue(max);
        s->SetWholeNumbers(whole);
        s->SetValueWithoutNotify(min);
        return s;
    }
};

TEST_F(ControlsTest, SliderFollowsPressAndDrag) {
    Slider* s = MakeSlider(0, 10, false);
    std::vector<float> told;
    s->onValueChanged.AddListener([&](float v) { told.push_back(v); });

    // A press on the track jumps there; the drag follows without a threshold, clamped at the end.
    events().PointerDown(0, Centre(-50, 0));  // a quarter of the way
    EXPECT_NEAR(s->value(), 2.5f, 1e-4f);
    events().PointerMove(0, Centre(50, 3));
    EXPECT_NEAR(s->value(), 7.5f, 1e-4f);
    events().PointerMove(0, Centre(400, 0));
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    events().PointerUp(0, Centre(400, 0));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_FLOAT_EQ(told.back(), 10.0f);

    // Fill and handle show the value.
    s->SetValue(5);
    EXPECT_EQ(s->fillRect->anchorMax(), Vector2(0.5f, 1));
    EXPECT_NEAR(s->handleRect->worldRect().center().x, 400, 1e-3f);

    // Grabbing the handle off its centre does not make it jump.
    events().PointerDown(0, Centre(6, 0));
    EXPECT_FLOAT_EQ(s->value(), 5.0f);
    events().PointerMove(0, Centre(26, 0));
    EXPECT_NEAR(s->value(), 6.0f, 1e-4f);
    events().PointerUp(0, Centre(26, 0));

    // Whole numbers and range changes clamp; values from code are clamped too.
    s->SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(s->value(), 6.0f);
    s->SetValue(3.4f);
    EXPECT_FLOAT_EQ(s->value(), 3.0f);
    s->SetValue(-7);
    EXPECT_FLOAT_EQ(s->value(), 0.0f);
    s->SetMaxValue(2);
    s->SetValue(9);
    EXPECT_FLOAT_EQ(s->value(), 2.0f);
    const std::size_t before = told.size();
    s->SetValueWithoutNotify(1);
    EXPECT_EQ(told.size(), before);

    // Top to bottom: the top of the track is the minimum.
    s->direction = Slider::Direction::TopToBottom;
    s->SetMaxValue(1);
    s->SetWholeNumbers(false);
    s->gameObject()->GetComponent<RectTransform>()->SetSizeDelta({20, 200});
    ui->UpdateLayout();
    events().PointerDown(0, Centre(0, 50));
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    events().PointerUp(0, Centre(0, 50));
}

TEST_F(ControlsTest, TogglesFlipAndGroupsKeepOneOn) {
    auto makeToggle = [&](const char* name, float x, ToggleGroup* g) {
        Image* box = ImageElement(name, nullptr, {x, 0}, {40, 40});
        Image* check = ImageElement("Check", box->transform(), {0, 0}, {20, 20});
        check->raycastTarget = false;
        auto* t = box->gameObject()->AddComponent<Toggle>();
        t->toggleTransition = Toggle::ToggleTransition::None;
        t->graphic = check;
        t->SetIsOnWithoutNotify(false);
        t->SetGroup(g);
        return t;
    };
    Toggle* solo = makeToggle("Solo", -200, nullptr);
    std::vector<bool> told;
    solo->onValueChanged.AddListener([&](bool v) { told.push_back(v); });
    events().Click(0, Centre(-200, 0));
    events().Click(0, Centre(-200, 0));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(solo->graphic->tint().a, 0.0f);

    auto* group = SceneObject::Create("Group")->AddComponent<ToggleGroup>();
    Toggle* a = makeToggle("A", 0, group);
    Toggle* b = makeToggle("B", 100, group);
    Frames(1);  // the group starts: one must be on
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());
    events().Click(0, Centre(100, 0));
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    events().Click(0, Centre(100, 0));  // clicking the one that is on keeps it on
    EXPECT_TRUE(b->isOn());
    EXPECT_FLOAT_EQ(b->graphic->tint().a, 1.0f);
    group->allowSwitchOff = true;
    events().Click(0, Centre(100, 0));
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, ScrollListDragsGlidesAndSpringsBack) {
    // A 200 x 300 viewport over a column of 10 rows of 60 units (600 tall), each row a button.
    Image* view = ImageElement("Scroll", nullptr, {0, 0}, {200, 300});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    RectTransform* content = Element("Content", view->transform(), {0, 0}, {0, 0});
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->childControlHeight = false;
    column->childForceExpandHeight = false;
    column->childControlWidth = true;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    int clicks = 0;
    for (int i = 0; i < 10; ++i) {
        Image* row = ImageElement("Row" + std::to_string(i), content->transform(), {0, 0}, {0, 60});
        row->gameObject()->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    }
    scroll->content = content;
    Frames(1);
    EXPECT_FLOAT_EQ(content->size().y, 600.0f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // showing the top

    // A tap on a row clicks it.
    events().Click(0, Centre(0, 120));
    EXPECT_EQ(clicks, 1);

    // A drag that starts on a row scrolls instead of clicking.
    events().PointerDown(0, Centre(0, -100));
    for (int i = 1; i <= 10; ++i) {
        events().PointerMove(0, Centre(0, -100 + 15.0f * i));
        Frames(1, 1.0 / 60);
    }
    // The content follows from where the drag began (past the threshold): 9 moves of 15.
    EXPECT_NEAR(content->anchoredPosition().y, 135.0f, 1e-3f);
    events().PointerUp(0, Centre(0, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(scroll->velocity().y, 500.0f);  // 15 units a frame at 60 frames a second

    // It glides on after the release and slows down to a stop.
    Frames(1, 1.0 / 60);
    const float after = content->anchoredPosition().y;
    EXPECT_GT(after, 135.0f);
    Frames(240, 1.0 / 60);
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    const float rest = content->anchoredPosition().y;
    EXPECT_GT(rest, after);
    EXPECT_LE(rest, 300.0f + 1e-3f);  // never past the bottom once at rest

    // Pulled past the top it resists, then springs back.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.02f);
    events().PointerDown(0, Centre(0, 0));
    events().PointerMove(0, Centre(0, -20));
    events().PointerMove(0, Centre(0, -120));
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, -10.0f);
    EXPECT_GT(pulled, -100.0f);
    events().PointerUp(0, Centre(0, -120));
    Frames(120, 1.0 / 60);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);

    // The wheel scrolls; a row hidden by the mask cannot be clicked through it.
    Vector2 wheel{0, -1};
    scroll->scrollSensitivity = 60;
    events().Scroll(Centre(), wheel);
    EXPECT_NEAR(content->anchoredPosition().y, 60.0f, 0.5f);
    clicks = 0;
    events().Click(0, Centre(0, 170));  // just above the viewport: Row0 is clipped there
    EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, JoystickAndHoldButtonsForTouchDriving) {
    Image* base = ImageElement("Stick", nullptr, {-200, 0}, {100, 100});
    RectTransform* knob = ImageElement("Knob", base->transform(), {0, 0}, {40, 40})->rectTransform();
    knob->gameObject()->GetComponent<Image>()->raycastTarget = false;
    auto* stick = base->gameObject()->AddComponent<Joystick>();
    stick->handle = knob;
    stick->deadZone = 0.1f;

    Image* pedalImage = ImageElement("Gas", nullptr, {200, 0}, {80, 80});
    auto* gas = pedalImage->gameObject()->AddComponent<HoldButton>();
    gas->sensitivity = 4;  // full throttle after a quarter second
    gas->gravity = 0;

    // Two fingers at once: one steers, one holds the pedal.
    events().PointerDown(0, Centre(-200 + 25, 0));
    EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-4f);
    EXPECT_EQ(knob->anchoredPosition(), Vector2(25, 0));
    events().PointerDown(1, Centre(200, 0));
    events().PointerMove(0, Centre(-200 + 300, 300));  // far out: clamped to length 1
    EXPECT_NEAR(stick->direction().magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(stick->horizontal(), stick->vertical(), 1e-4f);
    EXPECT_TRUE(gas->isPressed());
    Frames(1, 0.125);
    EXPECT_NEAR(gas->value(), 0.5f, 1e-4f);
    Frames(2, 0.125);
    EXPECT_FLOAT_EQ(gas->value(), 1.0f);
    events().PointerMove(0, Centre(-200 + 3, 0));  // inside the dead zone
    EXPECT_EQ(stick->direction(), Vector2(0, 0));
    events().PointerUp(1, Centre(200, 0));
    EXPECT_FALSE(gas->isPressed());
    EXPECT_FLOAT_EQ(gas->value(), 0.0f);
    events().PointerMove(0, Centre(-200, 40));
    events().PointerUp(0, Centre(-200, 40));
    EXPECT_EQ(stick->direction(), Vector2(0, 0));
    EXPECT_EQ(knob->anchoredPosition(), Vector2(0, 0));
}
