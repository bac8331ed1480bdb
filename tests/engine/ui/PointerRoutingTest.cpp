#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEnterHandler.h"
#include "engine/ui/PointerExitHandler.h"
#include "engine/ui/Text.h"
#include "engine/assets/Template.h"
#include <nlohmann/json.hpp>

using namespace engine;

namespace {
// Logs hover changes of its object.
class HoverLog : public Behaviour, public PointerEnterHandler, public PointerExitHandler {
    ENGINE_COMPONENT(HoverLog, Behaviour)
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(PointerEventData&) override { log->push_back("enter " + gameObject()->name); }
    void OnPointerExit(PointerEventData&) override { log->push_back("exit " + gameObject()->name); }
};
} // namespace
ENGINE_REGISTER(HoverLog) {}

class PointerRoutingTest : public UIFixture {
protected:
    Button* MakeButton(const std::string& name, Vector2 pos, Vector2 size, int* clicks, Transform* parent = nullptr) {
        Image* img = ImageElement(name, parent, pos, size);
        auto* b = img->gameObject()->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(PointerRoutingTest, ClickReachesTheTopMostButtonAndOnlyWhenReleasedOnIt) {
    int under = 0, over = 0;
    MakeButton("Under", {0, 0}, {200, 100}, &under);
    Button* top = MakeButton("Over", {50, 0}, {100, 100}, &over);
    // A label inside the button takes the hit and hands the click to the button.
    Element("Label", top->transform(), {0, 0}, {80, 20})->gameObject()->AddComponent<Text>()->text = "OK";

    events().Click(0, Centre(50, 0));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    events().Click(0, Centre(-70, 0));
    EXPECT_EQ(under, 1);
    // The mouse clicks with its left button only.
    events().Click(-2, Centre(50, 0));
    EXPECT_EQ(over, 1);
    events().Click(-1, Centre(50, 0));
    EXPECT_EQ(over, 2);

    // Pressed on the button, released elsewhere: no click.
    events().PointerDown(0, Centre(50, 0));
    events().PointerMove(0, Centre(300, 250));
    events().PointerUp(0, Centre(300, 250));
    EXPECT_EQ(over, 2);

    // Not interactable, directly or through a group: no click; a group that does not block lets
    // the pointer through to what lies below.
    top->interactable = false;
    events().Click(0, Centre(50, 0));
    EXPECT_EQ(over, 2);
    top->interactable = true;
    auto* group = top->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    events().Click(0, Centre(50, 0));
    EXPECT_EQ(over, 2);
    group->blocksRaycasts = false;
    events().Click(0, Centre(50, 0));
    EXPECT_EQ(under, 2);
    group->interactable = group->blocksRaycasts = true;

    // A canvas with a higher sorting order lies on top of this one.
    SceneObject* popup = SceneObject::Create("Popup");
    popup->AddComponent<RectTransform>();
    popup->AddComponent<Canvas>()->sortingOrder = 5;
    int popupClicks = 0;
    MakeButton("PopupButton", {50, 0}, {40, 40}, &popupClicks, popup->transform());
    ui->UpdateLayout();
    events().Click(0, Centre(50, 0));
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(over, 2);
    EXPECT_TRUE(events().IsPointerOverGameObject(0));
    events().Click(0, Centre(390, 290));
    EXPECT_FALSE(events().IsPointerOverGameObject(0));
}

TEST_F(PointerRoutingTest, ABlockerSwallowsPresses) {
    int clicks = 0;
    Button* b = MakeButton("Button", {0, 0}, {100, 40}, &clicks);
    // Full-screen, invisible, no handlers: a transition's input blocker.
    Image* blocker = ImageElement("Blocker", nullptr, {0, 0}, {0, 0});
    blocker->rectTransform()->Stretch();
    blocker->color = Color::clear();
    events().Click(0, Centre());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(events().IsPointerOverGameObject(0));
    // The blocker also keeps presses from the world behind the UI.
    int worldHits = 0;
    SceneObject* target = SceneObject::Create("Node");
    events().SetWorldRaycaster([&](const Vector2&, RaycastResult& hit) {
        ++worldHits;
        hit.gameObject = target;
        return true;
    });
    events().Click(0, {10, 10});
    EXPECT_EQ(events().pointer(0)->pointerCurrentRaycast.gameObject.get(), blocker->gameObject());
    blocker->gameObject()->SetActive(false);
    events().Click(0, Centre());
    EXPECT_EQ(clicks, 1);
    events().Click(0, {10, 10});
    EXPECT_EQ(events().pointer(0)->pointerCurrentRaycast.gameObject.get(), target);
    (void)b;
}

TEST_F(PointerRoutingTest, EnterAndExitFollowTheHierarchy) {
    std::vector<std::string> log;
    Image* panel = ImageElement("Panel", nullptr, {0, 0}, {300, 300});
    Image* item = ImageElement("Item", panel->transform(), {0, 0}, {100, 100});
    Image* other = ImageElement("Other", nullptr, {300, 0}, {100, 100});
    for (Image* i : {panel, item, other}) i->gameObject()->AddComponent<HoverLog>()->log = &log;

    events().PointerMove(-1, Centre(120, 0));  // panel only
    events().PointerMove(-1, Centre(0, 0));    // into the item: the panel stays entered
    events().PointerMove(-1, Centre(120, 0));  // back out of the item
    events().PointerMove(-1, Centre(300, 0));  // over to the other
    EXPECT_EQ(log, (std::vector<std::string>{"enter Panel", "enter Item", "exit Item", "exit Panel", "enter Other"}));

    // A finger hovers only while it touches.
    log.clear();
    events().PointerDown(3, Centre(0, 0));
    events().PointerUp(3, Centre(0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"enter Item", "enter Panel", "exit Item", "exit Panel"}));
}

TEST_F(PointerRoutingTest, ColourTintFollowsTheStates) {
    int clicks = 0;
    Button* b = MakeButton("Button", {0, 0}, {100, 40}, &clicks);
    Image* img = b->GetComponent<Image>();
    b->colors.fadeDuration = 0.2f;
    Frames(1);
    EXPECT_EQ(img->tint(), b->colors.normalColor);
    events().PointerDown(0, Centre());
    Frames(1, 0.1);  // half-way through the fade, also with the game paused
    Time::SetTimeScale(0);
    Frames(1, 0.1);
    EXPECT_EQ(img->tint(), b->colors.pressedColor);
    events().PointerUp(0, Centre());
    Frames(15);
    EXPECT_EQ(img->tint(), b->colors.normalColor);  // the finger left with its release
    b->interactable = false;
    Frames(15);
    EXPECT_EQ(img->tint(), b->colors.disabledColor);
    Time::SetTimeScale(1);
}

TEST_F(PointerRoutingTest, AnEventTriggerRunsItsContentCallsAndTakesDrags) {
    auto tmpl = Template::FromJson(nlohmann::json::parse(R"({
      "name": "Row", "components": [
        {"type": "RectTransform", "sizeDelta": [200, 40]},
        {"component": "Image"},
        {"type": "EventTrigger", "triggers": [
            {"eventID": "PointerDown", "callback": [{"target": "Flag", "method": "SetActive", "argument": false}]},
            {"eventID": "PointerUp", "callback": [{"target": "Flag", "method": "SetActive", "argument": true}]}]}],
      "children": [{"name": "Flag"}]})"),
                                   "row.json");
    SceneObject* row = SceneObject::Instantiate(*tmpl, canvasObject->transform());
    SceneObject* flag = row->transform()->Find("Flag")->gameObject();
    ui->UpdateLayout();
    events().PointerDown(0, Centre());
    EXPECT_FALSE(flag->activeSelf());
    events().PointerMove(0, Centre(0, 30));
    EXPECT_TRUE(events().pointer(0)->dragging);  // the trigger takes the drag itself
    EXPECT_EQ(events().pointer(0)->pointerDrag.get(), row);
    events().PointerUp(0, Centre(0, 30));
    EXPECT_TRUE(flag->activeSelf());
}
