#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/ui/SafeArea.h"
#include "UIFixture.h"

using namespace engine;

namespace {
class SafeAreaTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        Screen::SetSafeAreaInsets(0, 0, 0, 0);
        Screen::SetSize(1280, 720);
        UIFixture::TearDown();
    }
};
} // namespace

// A full-screen holder with SafeArea keeps a corner button off a notch and follows new insets;
// insets too large for the screen still leave half of it.
TEST_F(SafeAreaTest, AHolderFollowsTheInsetsAndKeepsItsButtonsOffTheEdges) {
    SceneObject* hud = SceneObject::Create("HUD", canvasObject->transform());
    auto* rt = hud->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    RectTransform* button = Element("Left", hud->transform(), {30, 30}, {100, 100}, {0, 0});
    button->SetPivot({0, 0});
    hud->AddComponent<SafeArea>();
    Frames(1);
    ui->UpdateLayout();
    EXPECT_FLOAT_EQ(button->worldRect().xMin(), 30);

    Screen::SetSafeAreaInsets(90, 20, 40, 24);
    Frames(1);
    ui->UpdateLayout();
    EXPECT_FLOAT_EQ(rt->worldRect().xMin(), 90);
    EXPECT_FLOAT_EQ(rt->worldRect().xMax(), 760);
    EXPECT_FLOAT_EQ(rt->worldRect().yMin(), 24);
    EXPECT_FLOAT_EQ(rt->worldRect().yMax(), 580);
    EXPECT_FLOAT_EQ(button->worldRect().xMin(), 120);
    EXPECT_FLOAT_EQ(button->worldRect().yMin(), 54);

    Screen::SetSafeAreaInsets(900, -5, 900, 0);
    const Rect safe = Screen::safeArea();
    EXPECT_FLOAT_EQ(safe.xMin(), 200);
    EXPECT_FLOAT_EQ(safe.width, 400);
    EXPECT_FLOAT_EQ(safe.height, 600) << "a negative inset counts as none";
}
