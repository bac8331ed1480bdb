#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A small off-screen window with the OpenGL renderer, a camera at the origin looking along +z.
class RenderPixelTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        QualitySettings::SetQualityLevel(2);
        RenderSettings::ResetToDefaults();
        Window::Options o;
        o.width = 96;
        o.height = 64;
        o.offscreen = true;
        window = Window::Open(o);
        ASSERT_TRUE(window) << "no off-screen OpenGL context";
        render = &engine->GetOrAddModule<RenderModule>();
        ASSERT_TRUE(render->UseGraphics(*window));
        SceneObject* camObj = SceneObject::Create("Camera");
        camObj->tag = "MainCamera";
        camera = camObj->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black();
    }
    void TearDown() override {
        engine.reset();  // objects and the renderer go before the context
        window.reset();
        QualitySettings::ResetToDefault();
        RenderSettings::ResetToDefaults();
    }

    // A quad straight ahead filling the middle of the view, with a material of the shader.
    std::shared_ptr<Material> AddQuad(const std::string& shader, float x, float z = 3.0f) {
        SceneObject* o = SceneObject::Create("Quad");
        o->transform()->SetPosition({x, 0, z});
        o->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Quad(1.2f, 1.2f));
        auto m = std::make_shared<Material>(shader);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return m;
    }

    std::shared_ptr<Texture> Shot() {
        Frames(1, 1.0 / 60.0);
        auto t = render->CaptureScreen();
        EXPECT_TRUE(t);
        return t;
    }

    std::unique_ptr<Window> window;
    RenderModule* render = nullptr;
    Camera* camera = nullptr;
};

// Channels in 0..255 of a pixel.
struct Rgb {
    int r, g, b;
};
Rgb At(const Texture& t, int x, int y) {
    const Color c = t.GetPixel(x, y);
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
}

} // namespace

TEST_F(RenderPixelTest, UnlitColourLandsWhereTheQuadIsAndTheBackgroundElsewhere) {
    auto m = AddQuad("Crumple/Unlit", 0);
    m->SetColor(Color(1, 0, 0));
    auto shot = Shot();
    ASSERT_EQ(shot->width(), 96);
    ASSERT_EQ(shot->height(), 64);
    const Rgb mid = At(*shot, 48, 32);
    EXPECT_EQ(mid.r, 255);
    EXPECT_EQ(mid.g, 0);
    EXPECT_EQ(mid.b, 0);
    const Rgb corner = At(*shot, 2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);

    // A property change shows in the next frame.
    m->SetColor(Color(0, 0, 1));
    shot = Shot();
    EXPECT_EQ(At(*shot, 48, 32).b, 255);
    EXPECT_EQ(At(*shot, 48, 32).r, 0);
}
