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

// A full-screen holder with SafeArea keeps a corner button off a notch and follows new insets,
// while a backdrop listed to bleed still reaches the screen's edges; insets too large for the
// screen still leave half of it.
TEST_F(SafeAreaTest, AHolderFollowsTheInsetsAndKeepsItsButtonsOffTheEdges) {
    SceneObject* hud = SceneObject::Create("HUD", canvasObject->transform());
    auto* rt = hud->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    RectTransform* button = Element("Left", hud->transform(), {30, 30}, {100, 100}, {0, 0});
    button->SetPivot({0, 0});
    // A shade down the left side, which should still reach the screen's edges.
    SceneObject* shadeObject = SceneObject::Create("Shade", hud->transform());
    auto* shade = shadeObject->AddComponent<RectTransform>();
    shade->SetAnchors({0, 0}, {0, 1});
    shade->SetPivot({0, 0.5f});
    shade->SetSizeDelta({200, 0});
    auto* safeArea = hud->AddComponent<SafeArea>();
    safeArea->bleed.emplace_back(shade);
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
    EXPECT_FLOAT_EQ(shade->worldRect().xMin(), 0);
    EXPECT_FLOAT_EQ(shade->worldRect().xMax(), 290) << "its own width starts at the safe edge";
    EXPECT_FLOAT_EQ(shade->worldRect().yMin(), 0);
    EXPECT_FLOAT_EQ(shade->worldRect().yMax(), 600);

    Screen::SetSafeAreaInsets(900, -5, 900, 0);
    const Rect safe = Screen::safeArea();
    EXPECT_FLOAT_EQ(safe.xMin(), 200);
    EXPECT_FLOAT_EQ(safe.width, 400);
    EXPECT_FLOAT_EQ(safe.height, 600) << "a negative inset counts as none";
}
