/*
 * Builds a whole settings screen from JSON and drives it with scripted pointer events, checking
 * that the event wiring stored in the content reaches a registered script. The JSON is parsed into
 * a template, instantiated, and given one frame before its widgets are used. Pointer events then
 * change the slider, toggle and button, whose stored calls update SettingsScreen or hide the
 * panel. The steps share one screen and depend on their order, since the back button hides the
 * panel holding the other widgets. A second instance of the same template shows that references
 * are resolved separately for each copy.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UIFixture.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;

namespace {
// Stands for a game screen script that buttons call into.
class SettingsScreen : public Behaviour {
    ENGINE_COMPONENT(SettingsScreen, Behaviour)
public:
    // Filled from the content by path, "Panel/SoundLabel", counted from the object that holds this
    // script.
    Ref<Text> soundLabel;
    float sound = -1;
    int backs = 0;
    void SetSoundValue(Slider* s) {
        sound = s->value();
        // The cast cuts off the fraction: 0.37 is shown as 37, while 0.369 would be shown as 36.
        if (soundLabel) soundLabel->text = std::to_string(static_cast<int>(s->value() * 100));
    }
    // Counts calls so the test can tell which copy received a click and that a click on the hidden
    // panel added none.
    void ButtonBack() { ++backs; }
};
} // namespace
// These strings are the names the JSON uses for the field and the call methods, so a rename has to
// be made in both places.
ENGINE_REGISTER(SettingsScreen) {
    t.Field("soundLabel", &SettingsScreen::soundLabel);
    t.Method("SetSoundValue", &SettingsScreen::SetSoundValue);
    t.Method("ButtonBack", &SettingsScreen::ButtonBack);
}

namespace {
// The ids "root", "panel" and "sound" are what the stored calls use as targets and arguments,
// while soundLabel and handleRect use paths from the root. The slider's value of 1.7 lies above
// its maximum on purpose, as the test expects it to be clamped to 1. Back has two calls, one to
// the script and one that deactivates the panel.
const char* kScreen = R"({
  "name": "SettingsCanvas", "id": "root",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "sortingOrder": 3},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [400, 300], "matchWidthOrHeight": 1},
    {"type": "SettingsScreen", "soundLabel": "Panel/SoundLabel"}
  ],
  "children": [
    {"name": "Panel", "id": "panel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]},
        {"type": "Image", "color": "#202830E0"}],
     "children": [
        {"name": "Back", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [10, -10], "sizeDelta": [60, 30]},
            {"type": "Image"},
            {"type": "Button", "onClick": [
                {"target": "root", "component": "SettingsScreen", "method": "ButtonBack"},
                {"target": "panel", "method": "SetActive", "argument": false}]}],
         "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "Назад", "alignment": "MiddleCenter", "fontSize": 16, "color": [0, 0, 0]}]}]},
        {"name": "Sound", "id": "sound", "components": [
            {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 20]},
            {"type": "Image"},
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1.7, "handleRect": "Panel/Sound/Area/Handle",
             "onValueChanged": [{"target": "root", "method": "SetSoundValue", "argument": {"ref": "sound"}}]}],
         "children": [{"name": "Area", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
            "children": [{"name": "Handle", "components": [
                {"type": "RectTransform", "sizeDelta": [10, 0]}, {"type": "Image", "raycastTarget": false}]}]}]},
        {"name": "SoundLabel", "components": [
            {"type": "RectTransform", "anchoredPosition": [130, 0], "sizeDelta": [50, 20]},
            {"type": "Text", "text": "?"}]},
        {"name": "Particles", "components": [
            {"type": "RectTransform", "anchoredPosition": [0, -50], "sizeDelta": [30, 30]},
            {"type": "Image"},
            {"type": "Toggle", "isOn": false, "toggleTransition": "None"}]}
     ]}
  ]})";
} // namespace

class ScreenFromContentTest : public UIFixture {};

TEST_F(ScreenFromContentTest, AScreenBuiltInJsonWorksWithScriptedPointers) {
    // Must exist before the template is parsed, or errors logged while loading would not be
    // counted.
    LogCapture log;
    auto tmpl = Template::FromJson(nlohmann::json::parse(kScreen), "SettingsCanvas.json");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    SceneObject* screen = SceneObject::Instantiate(*tmpl);
    Frames(1);
    auto* settings = screen->GetComponent<SettingsScreen>();
    auto* slider = screen->transform()->Find("Panel/Sound")->gameObject()->GetComponent<Slider>();
    auto* toggle = screen->transform()->Find("Panel/Particles")->gameObject()->GetComponent<Toggle>();
    SceneObject* panel = screen->transform()->Find("Panel")->gameObject();

    // The stored value was clamped to the range; the canvas is scaled 2x (600 / 300).
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FLOAT_EQ(screen->GetComponent<Canvas>()->scaleFactor(), 2.0f);
    EXPECT_FALSE(toggle->isOn());

    // Drag the slider (200 units = 400 pixels wide, centred) to 37 %.
    events().PointerDown(0, Centre(-200, 0));
    // The track runs from x = 200 to x = 600, so the pointer goes to 200 + 148 = 348, which is
    // 0.37 of the way along.
    events().PointerMove(0, Centre(-200 + 0.37f * 400, 0));
    events().PointerUp(0, Centre(-200 + 0.37f * 400, 0));
    EXPECT_NEAR(settings->sound, 0.37f, 1e-4f);
    // Shows the whole chain: the slider event passes the slider itself to the script, which writes
    // to the label found by path.
    EXPECT_EQ(settings->soundLabel->text, "37");

    // The toggle sits 50 units below the centre, which is 100 pixels at scale 2.
    events().Click(0, Centre(0, -100));
    EXPECT_TRUE(toggle->isOn());

    // The back button sits 10 units in from the panel's top-left corner (panel inset 20 units).
    const Vector2 back{(20 + 10 + 30) * 2.0f, 600 - (20 + 10 + 15) * 2.0f};
    // The point works out as (120, 510), the middle of the button. One click runs both stored
    // calls, so the counter rises and the panel goes inactive.
    events().Click(0, back);
    EXPECT_EQ(settings->backs, 1);
    EXPECT_FALSE(panel->activeSelf());
    // With the panel hidden the same place hits nothing.
    events().Click(0, back);
    EXPECT_EQ(settings->backs, 1);

    // A second copy is wired to itself.
    SceneObject* copy = SceneObject::Instantiate(*tmpl);
    Frames(1);
    // Both canvases load with order 3 and cover the same area; the higher order puts the copy in
    // front.
    copy->GetComponent<Canvas>()->sortingOrder = 10;
    events().Click(0, back);
    // "root" and "panel" must lead to the copy's own objects. If they still pointed at the first
    // instance, its counter would reach 2 and the copy's panel would stay active.
    EXPECT_EQ(copy->GetComponent<SettingsScreen>()->backs, 1);
    EXPECT_EQ(settings->backs, 1);
    EXPECT_FALSE(copy->transform()->Find("Panel")->gameObject()->activeSelf());
}
