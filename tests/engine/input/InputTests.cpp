/*
 * Tests the input layer by injecting events and reading the state back after a frame. Injected
 * events wait in a queue until the next frame applies them, so each test injects, calls Frames and
 * then checks. Frames of 0.1 s make the axis movement easy to work out by hand. Input and
 * Application are static and outlive the engine, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/platform/Application.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
class InputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Input::Reset();
        Frames(1, 0.1);  // one frame behind us, so axes move by a known frame time
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Input::Reset();
        // A failed ASSERT leaves a test early, possibly while the application is unfocused;
        // restoring the flag here keeps that from reaching the next test.
        Application::SetFocused(true);
    }
};
} // namespace

TEST_F(InputTest, KeysAreDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
    Input::InjectKey(KeyCode::Space, true);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "events apply at the next frame";
    Frames(1, 0.1);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::anyKeyDown());
    Frames(1, 0.1);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Input::InjectKey(KeyCode::Space, false);
    Frames(1, 0.1);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    Frames(1, 0.1);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));

    // A press and release inside one frame still counts as down and up.
    Input::InjectKey(KeyCode::E, true);
    Input::InjectKey(KeyCode::E, false);
    Frames(1, 0.1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
    EXPECT_FALSE(Input::GetKey(KeyCode::E));
}

TEST_F(InputTest, KeyNamesMapToCodesAndUnknownNamesAreLogged) {
    struct Case {
        const char* name;
        KeyCode code;
    };
    // "Z" shows that the case of a letter does not matter, and "1" against "[1]" that the top row
    // and the keypad are separate keys.
    const Case cases[] = {{"a", KeyCode::A},          {"Z", KeyCode::Z},           {"1", KeyCode::Alpha1},
                          {"[1]", KeyCode::Keypad1},   {"left shift", KeyCode::LeftShift}, {"up", KeyCode::UpArrow},
                          {"f12", KeyCode::F12},       {"escape", KeyCode::Escape}, {"joystick button 0", KeyCode::JoystickButton0}};
    for (const Case& c : cases) EXPECT_EQ(Input::KeyFromName(c.name), c.code) << c.name;
    EXPECT_EQ(Input::NameOfKey(KeyCode::LeftShift), "left shift");
    LogCapture log;
    EXPECT_FALSE(Input::GetKey("no such key"));
    EXPECT_TRUE(log.Contains("no such key", LogLevel::Error));
}

TEST_F(InputTest, KeysDriveTheNamedAxesWithSensitivityGravityAndSnap) {
    // Sensitivity and gravity are 3 per second; frames are 0.1 s.
    Input::InjectKey(KeyCode::D, true);
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // One frame moves the axis by 3 * 0.1 = 0.3, while the raw value jumps to 1 at once.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    // Three more frames would add up to 1.2, so the cap is what gives exactly 1.
    Frames(3, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "capped at 1";
    // The other direction snaps through zero.
    Input::InjectKey(KeyCode::D, false);
    Input::InjectKey(KeyCode::LeftArrow, true);
    Frames(1, 0.1);
    // Snap drops the old value of 1 to 0 before the step of -0.3. Without it the axis would still
    // be at 0.7.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
    Input::InjectKey(KeyCode::LeftArrow, false);
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f) << "gravity brings it back";

    Input::InjectKey(KeyCode::W, true);
    Input::InjectKey(KeyCode::DownArrow, true);
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f) << "both directions cancel";
}

TEST_F(InputTest, GamepadSticksFeedTheSameAxesPastTheirDeadZone) {
    Input::InjectGamepadConnected(true);
    Input::InjectGamepadAxis(GamepadAxis::LeftX, 0.1f);
    Frames(1, 0.1);
    EXPECT_TRUE(Input::gamepadConnected());
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "inside the dead zone";
    Input::InjectGamepadAxis(GamepadAxis::LeftX, -1.0f);
    Input::InjectGamepadAxis(GamepadAxis::LeftY, 0.595f);
    Frames(1, 0.1);
    // The stick's value is taken as it is in a single frame; a key on this axis would have got
    // only to -0.3.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    // The expected 0.5 fits a linear rescale with a dead zone of 0.19: (0.595 - 0.19) / (1 - 0.19)
    // = 0.405 / 0.81.
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 0.5f, 1e-3f) << "rescaled beyond the dead zone";
    Input::InjectGamepadButton(GamepadButton::A, true);
    Frames(1, 0.1);
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::A));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    // No release of the button and no centred stick is sent; the disconnect alone has to clear
    // both.
    Input::InjectGamepadConnected(false);
    Frames(1, 0.1);
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::A)) << "a pad that went away holds nothing";
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, PackagesRegisterAxesAndUnknownAxesAreLogged) {
    InputAxis a;
    a.name = "Handbrake";
    a.positiveButton = KeyCode::Space;
    // High enough to reach the cap within one frame: 1000 * 0.1 = 100, limited to 1.
    a.sensitivity = 1000;
    Input::RegisterAxis(a);
    EXPECT_TRUE(Input::HasAxis("Handbrake"));
    Input::InjectKey(KeyCode::Space, true);
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Handbrake"), 1.0f);
    LogCapture log;
    EXPECT_FLOAT_EQ(Input::GetAxis("Nitro"), 0.0f);
    EXPECT_TRUE(log.Contains("Nitro", LogLevel::Error));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndSeveralFingersAreTracked) {
    Input::InjectTouch(3, TouchPhase::Began, {100, 200});
    Frames(1, 0.1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::touchSupported());

    Input::InjectTouch(3, TouchPhase::Moved, {110, 205});
    Input::InjectTouch(7, TouchPhase::Began, {400, 50});
    Frames(1, 0.1);
    ASSERT_EQ(Input::touchCount(), 2);
    // The argument of GetTouch is a place in the current list, not a finger id; finger 3 began
    // first and so comes first.
    const Touch t3 = Input::GetTouch(0);
    EXPECT_EQ(t3.phase, TouchPhase::Moved);
    EXPECT_EQ(t3.deltaPosition, Vector2(10, 5));
    // rawPosition stays where the finger came down, while deltaPosition is the move since the last
    // frame: (110, 205) - (100, 200) = (10, 5).
    EXPECT_EQ(t3.rawPosition, Vector2(100, 200));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    // No event arrives for either finger in this frame, so the phase must fall back to Stationary
    // and the delta to zero by themselves.
    Frames(1, 0.1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));

    Input::InjectTouch(3, TouchPhase::Ended, {110, 205});
    Frames(1, 0.1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1, 0.1);
    // With finger 3 gone, finger 7 moves up to index 0, so an index must not be kept from one
    // frame to the next.
    ASSERT_EQ(Input::touchCount(), 1) << "an ended touch is reported once";
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);

    LogCapture log;
    // An index past the end gives a touch with finger id 0 and logs an error.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    EXPECT_TRUE(log.Contains("touch 5", LogLevel::Error));
}

TEST_F(InputTest, TheLeftMouseButtonActsAsOneTouchWithoutRealFingers) {
    Input::InjectMousePosition({50, 60});
    Input::InjectMouseButton(0, true);
    Frames(1, 0.1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(50, 60, 0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 60));

    Input::InjectMousePosition({70, 60});
    Frames(1, 0.1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // A move of 20 pixels reads as 2.0, so this axis is not capped at 1 as the key axes are.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 2.0f, 1e-5f);

    Input::InjectMouseButton(0, false);
    Frames(1, 0.1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1, 0.1);
    EXPECT_EQ(Input::touchCount(), 0);

    // With the simulation off, the same button press must no longer produce a touch.
    Input::SetSimulateTouchesWithMouse(false);
    Input::InjectMouseButton(0, true);
    Frames(1, 0.1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AccelerationAndTextArriveAsInjected) {
    EXPECT_FALSE(Input::accelerometerPresent());
    Input::InjectAcceleration({0, 0, -1});
    Input::InjectText("ab");
    Input::InjectText("c");
    Frames(1, 0.1);
    EXPECT_TRUE(Input::accelerometerPresent());
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
    // Pieces of text that arrive before the same frame are joined in the order they were sent.
    EXPECT_EQ(Input::inputString(), "abc");
    Frames(1, 0.1);
    EXPECT_EQ(Input::inputString(), "") << "text is for one frame";
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1)) << "the last reading stays";
}

// The app losing the focus (window focus, going to the background): what was held is let go,
// since its release goes elsewhere; the application hears each change once; getting the focus
// back presses nothing again. A low-memory warning reaches its listeners.
TEST_F(InputTest, LosingTheFocusLetsGoOfKeysAndFingersAndTellsTheApplication) {
    std::vector<bool> changes;
    int warnings = 0;
    const ListenerId a = Application::focusChanged.AddListener([&](bool focused) { changes.push_back(focused); });
    const ListenerId b = Application::lowMemory.AddListener([&] { ++warnings; });
    // Puts a bare event on the queue that the next frame reads. For a Focus event, down tells
    // whether the focus was gained or lost.
    auto send = [](InputEvent::Type type, bool down) {
        InputEvent e;
        e.type = type;
        e.down = down;
        InputState::Get().queue().push_back(e);
    };
    Input::InjectKey(KeyCode::W, true);
    Input::InjectTouch(3, TouchPhase::Began, {100, 80});
    Frames(1, 0.1);
    ASSERT_TRUE(Input::GetKey(KeyCode::W));
    ASSERT_EQ(Input::touchCount(), 1);

    send(InputEvent::Type::Focus, false);
    // Sent twice on purpose: the second loss changes nothing, so changes must still hold a single
    // false.
    send(InputEvent::Type::Focus, false);
    Frames(1, 0.1);
    EXPECT_FALSE(Application::isFocused());
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    ASSERT_EQ(Input::touchCount(), 1);
    // Canceled and not Ended, so a reader can tell a touch that was cut off from a finger that was
    // lifted.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

    send(InputEvent::Type::Focus, true);
    send(InputEvent::Type::LowMemory, true);
    Frames(1, 0.1);
    EXPECT_TRUE(Application::isFocused());
    // No release of W was ever injected, so this shows that the loss of focus cleared the key for
    // good and did not just hide it.
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(warnings, 1);
    // The listeners hold references to the locals changes and warnings, and the events they are
    // added to outlive this test, so they must be removed before it returns.
    Application::focusChanged.RemoveListener(a);
    Application::lowMemory.RemoveListener(b);
}
