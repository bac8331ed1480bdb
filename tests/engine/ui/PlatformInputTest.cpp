#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

// Real input (here injected, as the window would deliver it) reaches the widgets.
class PlatformInputTest : public UIFixture {};

TEST_F(PlatformInputTest, FingersAndTheMouseReachTheWidgets) {
    Image* img = ImageElement("Button", nullptr, {0, 0}, {100, 40});
    int clicks = 0;
    img->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    // A phone: a tap with a finger.
    Input::InjectTouch(3, TouchPhase::Began, Centre());
    Frames(1);
    Input::InjectTouch(3, TouchPhase::Ended, Centre());
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events().pointer(3)->pointerCurrentRaycast.gameObject.get(), img->gameObject());

    // A desktop: the mouse hovers, clicks with its left button, and the finger it stands in for
    // does not click a second time.
    Input::InjectMousePosition(Centre(0, 5));
    Frames(1);
    EXPECT_EQ(events().pointer(-1)->pointerEnter.get(), img->gameObject());
    Input::InjectMouseButton(0, true);
    Frames(1);
    Input::InjectMouseButton(0, false);
    Frames(1);
    EXPECT_EQ(clicks, 2);
    Input::InjectMouseButton(1, true);  // the right button clicks nothing
    Frames(1);
    Input::InjectMouseButton(1, false);
    Frames(1);
    EXPECT_EQ(clicks, 2);

    // The wheel scrolls what is under the mouse.
    Image* view = ImageElement("View", nullptr, {0, -200}, {200, 100});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = Element("Content", view->transform(), {0, 0}, {200, 400});
    scroll->content = content;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->scrollSensitivity = 30;
    Input::InjectMousePosition(Centre(0, -200));
    Input::InjectScroll({0, -1});
    Frames(1);
    EXPECT_NEAR(content->anchoredPosition().y, 30, 1e-3f);
}
