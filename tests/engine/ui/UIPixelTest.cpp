#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Resources.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"
#include "support/EngineFixture.h"
#include "support/GraphicsApis.h"

using namespace engine;

// The UI drawn by the OpenGL renderer in a small off-screen window (200 x 120).
class UIPixelTest : public EngineFixture, public ::testing::WithParamInterface<Window::GraphicsApi> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Window::Options o;
        o.width = 200;
        o.height = 120;
        o.offscreen = true;
        o.api = GetParam();
        window = Window::Open(o);
        ASSERT_TRUE(window) << "no off-screen OpenGL context";
        ASSERT_EQ(window->api(), GetParam());
        render = &engine->GetOrAddModule<RenderModule>();
        ASSERT_TRUE(render->UseGraphics(*window));
        SceneObject* cam = SceneObject::Create("Camera");
        cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
        cam->GetComponent<Camera>()->backgroundColor = Color::black();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override {
        engine.reset();
        window.reset();
    }
    // An element by its lower-left corner and size in screen pixels.
    SceneObject* At(const char* name, float x, float y, float w, float h) {
        SceneObject* o = SceneObject::Create(name, canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        return o;
    }
    // A pixel of the shot, x from the left and y from the bottom as the UI counts.
    Color Pixel(const Texture& t, int x, int y) { return t.GetPixel(x, t.height() - 1 - y); }

    std::unique_ptr<Window> window;
    RenderModule* render = nullptr;
    SceneObject* canvas = nullptr;
};

TEST_P(UIPixelTest, ImagesSlicedSpritesAndTextShowUp) {
    At("Red", 10, 10, 40, 30)->AddComponent<Image>()->color = Color::red();
    auto* panel = At("Panel", 60, 10, 60, 40)->AddComponent<Image>();
    panel->sprite = Resources::Load<Sprite>("UI/Sprites/Panel");
    ASSERT_TRUE(panel->sprite);
    panel->type = Image::Type::Sliced;
    auto* text = At("Letter", 130, 10, 60, 100)->AddComponent<Text>();
    text->text = "Ж";
    text->fontSize = 80;
    text->alignment = TextAnchor::MiddleCenter;
    Frames(1, 1.0 / 60);
    auto shot = render->CaptureScreen();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 200);

    EXPECT_EQ(Pixel(*shot, 30, 25), Color::red());
    EXPECT_EQ(Pixel(*shot, 5, 5), Color::black());
    // The panel is white inside and transparent in its rounded corners.
    EXPECT_EQ(Pixel(*shot, 90, 30), Color::white());
    EXPECT_LT(Pixel(*shot, 60, 10).r, 0.2f);
    EXPECT_GT(Pixel(*shot, 62, 30).r, 0.9f);  // the straight left edge
    // The letter leaves white strokes across its box, and black between them.
    int lit = 0, dark = 0;
    for (int y = 10; y < 110; ++y)
        for (int x = 130; x < 190; ++x) (Pixel(*shot, x, y).r > 0.8f ? lit : dark)++;
    EXPECT_GT(lit, 300);
    EXPECT_GT(dark, 2000);
}

INSTANTIATE_TEST_SUITE_P(Contexts, UIPixelTest, AllGraphicsApis(), GraphicsApiName);
