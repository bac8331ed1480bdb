/*
 * Checks events whose calls are stored as data: a target object, a registered method name and an
 * argument. A template in JSON wires a Clicker's events to a Receiver, which logs what it is
 * called with, so invoking an event shows which calls arrived, in what order and with which
 * values. The same wiring is followed through copying, saving and loading again. Calls that cannot
 * be carried out must give a warning and leave the others working.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/ObjectSerializer.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/PersistentEvent.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
class Clicker : public Behaviour {
    ENGINE_COMPONENT(Clicker, Behaviour)
public:
    PersistentEvent<> onClick;
    PersistentEvent<float> onValue;
};

// Writes every call with its argument to the log, so a test can check both the order and the
// converted values.
class Receiver : public Behaviour {
    ENGINE_COMPONENT(Receiver, Behaviour)
public:
    std::vector<std::string> log;
    void Ping() { log.push_back("ping"); }
    void SetCount(int n) { log.push_back("count " + std::to_string(n)); }
    void SetLevel(float f) { log.push_back("level " + std::to_string(f)); }
    void SetName(const std::string& s) { log.push_back("name " + s); }
    // Receives an object reference from the JSON as a component pointer; null is logged as "none".
    void TakeClicker(Clicker* c) { log.push_back(c ? "clicker " + c->gameObject()->name : "clicker none"); }
};
} // namespace

// Registering the events as fields lets the template fill them from the JSON keys of the same
// names.
ENGINE_REGISTER(Clicker) {
    t.Field("onClick", &Clicker::onClick);
    t.Field("onValue", &Clicker::onValue);
}
// Stored calls find a method by these strings, so a renamed string breaks the content that uses
// it.
ENGINE_REGISTER(Receiver) {
    t.Method("Ping", &Receiver::Ping);
    t.Method("SetCount", &Receiver::SetCount);
    t.Method("SetLevel", &Receiver::SetLevel);
    t.Method("SetName", &Receiver::SetName);
    t.Method("TakeClicker", &Receiver::TakeClicker);
}

namespace {
// Targets are given by id here. "component" may be left out, as the Ping call shows. "argument"
// stores a fixed value, while "dynamic" passes on the value the event was invoked with. SetActive
// is called on the popup object itself, which has no component listed.
const char* kTree = R"({
  "name": "Screen", "children": [
    {"name": "Button", "id": "btn", "components": [{"type": "Clicker",
      "onClick": [
        {"target": "rx", "method": "Ping"},
        {"target": "rx", "component": "Receiver", "method": "SetCount", "argument": 3},
        {"target": "rx", "method": "SetName", "argument": "garage"},
        {"target": "rx", "method": "TakeClicker", "argument": {"ref": "btn"}},
        {"target": "popup", "method": "SetActive", "argument": false}
      ],
      "onValue": [{"target": "rx", "method": "SetLevel", "dynamic": true},
                  {"target": "rx", "method": "SetLevel", "argument": 0.25}]}]},
    {"name": "Receiver", "id": "rx", "components": [{"type": "Receiver"}]},
    {"name": "Popup", "id": "popup"}
  ]})";
} // namespace

class PersistentEventTest : public EngineFixture {};

TEST_F(PersistentEventTest, StoredCallsRunInOrderAndFollowCopies) {
    auto tmpl = Template::FromJson(nlohmann::json::parse(kTree), "test");
    ASSERT_TRUE(tmpl);
    SceneObject* screen = SceneObject::Instantiate(*tmpl);
    auto* clicker = screen->transform()->Find("Button")->gameObject()->GetComponent<Clicker>();
    auto* rx = screen->transform()->Find("Receiver")->gameObject()->GetComponent<Receiver>();
    SceneObject* popup = screen->transform()->Find("Popup")->gameObject();
    int codeCalls = 0;
    // Added from code, so it is not part of the stored calls; codeCalls tells the two kinds apart
    // below.
    clicker->onClick.AddListener([&] { ++codeCalls; });

    clicker->onClick.Invoke();
    // The reference "btn" names an object, but the method takes a Clicker, so the call receives
    // that object's Clicker component.
    EXPECT_EQ(rx->log, (std::vector<std::string>{"ping", "count 3", "name garage", "clicker Button"}));
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(codeCalls, 1);

    rx->log.clear();
    clicker->onValue.Invoke(0.5f);
    // The dynamic call gets the invoked 0.5, and the other keeps its stored 0.25. std::to_string
    // prints six decimals.
    EXPECT_EQ(rx->log, (std::vector<std::string>{"level 0.500000", "level 0.250000"}));

    // A copy calls its own receiver and leaves the code listener behind.
    SceneObject* copy = SceneObject::Instantiate(*screen);
    auto* clicker2 = copy->transform()->Find("Button")->gameObject()->GetComponent<Clicker>();
    auto* rx2 = copy->transform()->Find("Receiver")->gameObject()->GetComponent<Receiver>();
    rx->log.clear();
    clicker2->onClick.Invoke();
    // The copied calls point at objects inside the copy, so the first receiver hears nothing.
    EXPECT_TRUE(rx->log.empty());
    // Five calls are stored, but the one to the popup does not reach the receiver's log.
    EXPECT_EQ(rx2->log.size(), 4u);
    EXPECT_EQ(codeCalls, 1);

    // RemoveAllListeners keeps the content wiring.
    clicker->onClick.RemoveAllListeners();
    rx->log.clear();
    clicker->onClick.Invoke();
    EXPECT_EQ(rx->log.size(), 4u);
    // Still 1: the code listener is gone, while the stored calls ran again.
    EXPECT_EQ(codeCalls, 1);

    // Saved and loaded again, the calls survive.
    nlohmann::json saved = ObjectSerializer::SaveTree(*screen);
    auto again = Template::FromJson(saved, "saved");
    SceneObject* third = SceneObject::Instantiate(*again);
    auto* rx3 = third->transform()->Find("Receiver")->gameObject()->GetComponent<Receiver>();
    third->transform()->Find("Button")->gameObject()->GetComponent<Clicker>()->onClick.Invoke();
    // The reference argument also survives saving, since the last entry names the Button again.
    EXPECT_EQ(rx3->log, (std::vector<std::string>{"ping", "count 3", "name garage", "clicker Button"}));
}

TEST_F(PersistentEventTest, BadCallsWarnAndCallNothing) {
    // These objects have no ids, so the targets are found by name. The valid Ping comes last, to
    // show that the failing calls before it do not end the round.
    auto tmpl = Template::FromJson(nlohmann::json::parse(R"({
      "name": "S", "children": [
        {"name": "B", "components": [{"type": "Clicker", "onClick": [
            {"target": "R", "method": "NoSuchMethod"},
            {"target": "R", "method": "SetName", "argument": 5},
            {"target": "R", "method": "SetLevel", "dynamic": true},
            {"target": "R", "method": "Ping"}]}]},
        {"name": "R", "components": [{"type": "Receiver"}]}]})"),
                                   "bad");
    SceneObject* s = SceneObject::Instantiate(*tmpl);
    auto* rx = s->transform()->Find("R")->gameObject()->GetComponent<Receiver>();
    // The capture starts after the tree is built, so the warnings it holds come from invoking the
    // event, not from loading.
    LogCapture capture;
    s->transform()->Find("B")->gameObject()->GetComponent<Clicker>()->onClick.Invoke();
    EXPECT_EQ(rx->log, (std::vector<std::string>{"ping"}));
    EXPECT_TRUE(capture.Contains("NoSuchMethod", LogLevel::Warning));
    // SetName takes a string, and the stored argument is the number 5.
    EXPECT_TRUE(capture.Contains("does not fit", LogLevel::Warning));
    // onClick carries no value, so a dynamic call has nothing to hand to SetLevel.
    EXPECT_TRUE(capture.Contains("event's argument", LogLevel::Warning));

    // A destroyed target is reported, not followed.
    SceneObject::DestroyImmediate(rx->gameObject());
    // Drops the earlier warnings, so that the next check sees only the second invoke. rx points to
    // a freed component from here on and must not be used.
    capture.Clear();
    s->transform()->Find("B")->gameObject()->GetComponent<Clicker>()->onClick.Invoke();
    EXPECT_TRUE(capture.Contains("missing", LogLevel::Warning));
}
