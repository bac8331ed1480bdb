/*
 * Loads the widget test screen from the content folder and operates its button, slider, toggle and
 * scrolling list through pointer events. SetUp loads and instantiates the template and runs one
 * frame, so the test starts with a live screen. Pointer positions are taken from the current world
 * rectangles, and results are read from the widgets or from the status text that the content's
 * button calls write to.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace engine;

// The widget test screen of the content folder, driven by scripted pointers on a 1280 x 720 screen.
class TestScreenContentTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        UIModule::Get().SetScreenSize({1280, 720});
        LogCapture log;
        auto tmpl = Resources::Load<Template>("UI/TestScreen");
        // A fatal failure here makes gtest skip the test body, so the null screen pointer is not
        // used.
        ASSERT_TRUE(tmpl);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        screen = SceneObject::Instantiate(*tmpl);
        Frames(1);
    }
    // The path is relative to the screen's root and has to exist, because the result of Find is
    // used directly.
    SceneObject* Get(const char* path) { return screen->transform()->Find(path)->gameObject(); }
    Vector2 CentreOf(const char* path) { return Get(path)->GetComponent<RectTransform>()->worldRect().center(); }
    EventSystem& events() { return UIModule::Get().eventSystem(); }
    // Returns a reference to the label's own string, so each call reads the current text.
    const std::string& status() { return Get("Status")->GetComponent<Text>()->text; }

    SceneObject* screen = nullptr;
};

TEST_F(TestScreenContentTest, ButtonsSliderToggleAndListRespond) {
    events().Click(0, CentreOf("Buttons/Drive"));
    EXPECT_EQ(status(), "Drive · Поехали pressed");

    auto* slider = Get("Sound/Slider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 70);
    const Rect track = Get("Sound/Slider")->GetComponent<RectTransform>()->worldRect();
    // The drag starts on the handle, wherever the stored value of 70 has put it, and ends a
    // quarter of the way along the track.
    events().PointerDown(0, CentreOf("Sound/Slider/HandleArea/Handle"));
    events().PointerMove(0, {track.x + track.width * 0.25f, track.center().y});
    events().PointerUp(0, {track.x + track.width * 0.25f, track.center().y});
    EXPECT_NEAR(slider->value(), 25, 1);
    EXPECT_EQ(slider->value(), std::round(slider->value()));  // whole numbers

    auto* toggle = Get("Particles")->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->isOn());
    // The click lands on the child Box, yet the Toggle on its parent has to respond.
    events().Click(0, CentreOf("Particles/Box"));
    EXPECT_FALSE(toggle->isOn());

    // Drag the car list up by 200 pixels, then tap the row now under the pointer.
    auto* list = Get("CarList")->GetComponent<ScrollRect>();
    RectTransform* content = Get("CarList/Content")->GetComponent<RectTransform>();
    // Kept as a fixed screen point: the rows move beneath it, and the later tap uses the same
    // place.
    const Vector2 start = CentreOf("CarList");
    events().PointerDown(0, start);
    for (int i = 1; i <= 10; ++i) {
        events().PointerMove(0, start + Vector2(0, 20.0f * i));
        // A frame after each 20 pixel step spreads the drag over time instead of making it one
        // jump.
        Frames(1, 1.0 / 60);
    }
    events().PointerUp(0, start + Vector2(0, 200));
    // Two seconds of frames give the list time to come to rest before rows are looked up by
    // position.
    Frames(120, 1.0 / 60);
    EXPECT_GT(content->anchoredPosition().y, 100.0f);
    EXPECT_LT(list->verticalNormalizedPosition(), 1.0f);
    // The row now under the pointer is a later one, and a tap on it calls its content wiring.
    int tapped = -1;
    for (int i = 0; i < 12 && tapped < 0; ++i) {
        SceneObject* row = Get(("CarList/Content/Row" + std::to_string(i)).c_str());
        // Row rectangles move with the content, so this finds the row that has arrived under the
        // pointer.
        if (!row->GetComponent<RectTransform>()->worldRect().Contains(start)) continue;
        tapped = i;
        events().Click(0, start);
        // The expected text is read from the row's own stored call, so changed row names in the
        // content need no change here.
        EXPECT_EQ(status(), row->GetComponent<Button>()->onClick.persistentCalls()[0].argument.get<std::string>());
    }
    // Also fails when no row was found, as tapped is then still -1.
    EXPECT_GT(tapped, 2);
}
