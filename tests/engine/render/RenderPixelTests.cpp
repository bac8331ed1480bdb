#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "support/EngineFixture.h"
#include "support/GraphicsApis.h"

using namespace engine;

namespace {

// A small off-screen window with the OpenGL renderer, a camera at the origin looking along +z.
class RenderPixelTest : public EngineFixture, public ::testing::WithParamInterface<Window::GraphicsApi> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        QualitySettings::SetQualityLevel(2);
        RenderSettings::ResetToDefaults();
        Window::Options o;
        o.width = 96;
        o.height = 64;
        o.offscreen = true;
        o.api = GetParam();
        window = Window::Open(o);
        ASSERT_TRUE(window) << "no off-screen OpenGL context";
        ASSERT_EQ(window->api(), GetParam());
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

    // Ground, a car-paint box and a low sun with shadows, seen from above and behind.
    void LitScene() {
    camera->transform()->SetPosition({0, 4, -2});
    camera->transform()->LookAt({0, 0, 3});
    SceneObject* ground = SceneObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Plane(40, 40));
    auto gm = std::make_shared<Material>("Crumple/Lit");
    gm->SetColor(Color(0.4f, 0.5f, 0.3f));
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(gm);
    SceneObject* box = SceneObject::Create("Box");
    box->transform()->SetPosition({0, 1, 3});
    box->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box({1, 2, 1}));
    auto bm = std::make_shared<Material>("Crumple/CarPaint");
    bm->SetColor(Color(0.7f, 0.1f, 0.1f));
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(bm);
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::LookRotation(Vector3(1, -0.8f, 0.3f).normalized()));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 0.8f;
    l->shadows = LightShadows::Hard;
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

// Channel differences of two shots of one size (0..255).
struct Difference {
    double mean = 0;
    int worst = 0;
};
Difference Compare(const Texture& a, const Texture& b) {
    Difference d;
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    if (a.width() != b.width() || a.height() != b.height()) return {255, 255};
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = At(a, x, y), q = At(b, x, y);
            for (int c : {p.r - q.r, p.g - q.g, p.b - q.b}) {
                sum += std::abs(c);
                d.worst = std::max(d.worst, std::abs(c));
            }
        }
    d.mean = sum / (a.width() * a.height() * 3.0);
    return d;
}

} // namespace

TEST_P(RenderPixelTest, UnlitColourLandsWhereTheQuadIsAndTheBackgroundElsewhere) {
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

TEST_P(RenderPixelTest, EmissionShowsOnlyWithItsKeyword) {
    // Unlit surroundings: no sun, no ambient, so only emission can light the quad.
    RenderSettings::Get().ambientIntensity = 0;
    auto m = AddQuad("Crumple/Lit", 0);
    m->SetColor(Color::black());
    m->SetColor("_EmissionColor", Color(0, 1, 0));
    m->SetFloat("_Glossiness", 0);
    RenderSettings::Get().skyTopColor = RenderSettings::Get().skyHorizonColor = RenderSettings::Get().skyGroundColor = Color::black();
    Rgb off = At(*Shot(), 48, 32);
    EXPECT_LT(off.g, 10) << "emission colour without the keyword stays dark";
    m->EnableKeyword("_EMISSION");
    Rgb on = At(*Shot(), 48, 32);
    EXPECT_EQ(on.g, 255);
    EXPECT_LT(on.r, 10);
    m->DisableKeyword("_EMISSION");
    EXPECT_LT(At(*Shot(), 48, 32).g, 10);
}

TEST_P(RenderPixelTest, CopiedMaterialChangesShowOnlyOnTheirOwnObject) {
    auto left = AddQuad("Crumple/Unlit", -1.0f);
    left->SetColor(Color::white());
    SceneObject* right = SceneObject::Create("Right");
    right->transform()->SetPosition({1.0f, 0, 3});
    right->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Quad(1.2f, 1.2f));
    auto* rr = right->AddComponent<MeshRenderer>();
    rr->SetSharedMaterial(left);
    rr->GetMaterial()->SetColor(Color(1, 0, 1));
    auto shot = Shot();
    const Rgb l = At(*shot, 22, 32), r = At(*shot, 74, 32);
    EXPECT_EQ(l.g, 255) << "the original stays white";
    EXPECT_EQ(r.g, 0);
    EXPECT_EQ(r.r, 255);
    EXPECT_EQ(r.b, 255);
}

TEST_P(RenderPixelTest, SunShadowsDarkenTheGroundBehindABoxOnlyAtLevelsWithShadows) {
    camera->transform()->SetPosition({0, 6, -2});
    camera->transform()->LookAt({0, 0, 3});
    SceneObject* ground = SceneObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Plane(40, 40));
    auto gm = std::make_shared<Material>("Crumple/Lit");
    gm->SetFloat("_Glossiness", 0);
    gm->SetColor(Color(0.5f, 0.5f, 0.5f));
    RenderSettings::Get().ambientIntensity = 0.3f;
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(gm);
    SceneObject* box = SceneObject::Create("Box");
    box->transform()->SetPosition({0, 1, 3});
    box->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box({1, 2, 1}));
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(gm);
    // Sunlight travelling along +x, low: the shadow falls to the box's right (+x).
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::LookRotation(Vector3(1, -0.8f, 0).normalized()));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 1;
    l->shadows = LightShadows::Hard;

    auto brightness = [](const Texture& t, const Vector3& screen) {
        const Color c = t.GetPixel(static_cast<int>(screen.x), t.height() - 1 - static_cast<int>(screen.y));
        return c.r + c.g + c.b;
    };
    const Vector3 shaded = camera->WorldToScreenPoint({1.3f, 0, 3});
    const Vector3 lit = camera->WorldToScreenPoint({-1.3f, 0, 3});
    auto shot = Shot();
    EXPECT_LT(brightness(*shot, shaded), brightness(*shot, lit) * 0.6f);

    QualitySettings::SetQualityLevel(1);  // no shadows at "middle"
    shot = Shot();
    EXPECT_NEAR(brightness(*shot, shaded), brightness(*shot, lit), 0.05f);
}

TEST_P(RenderPixelTest, CameraRendersIntoATextureThatReadsBackAndSurvivesPng) {
    auto m = AddQuad("Crumple/Unlit", 0);
    m->SetColor(Color(1, 1, 0));
    auto target = std::make_shared<RenderTexture>(40, 30, 32);
    camera->SetTargetTexture(target);
    camera->Render();
    auto pic = target->ReadPixels();
    ASSERT_EQ(pic->width(), 40);
    ASSERT_EQ(pic->height(), 30);
    EXPECT_EQ(At(*pic, 20, 15).r, 255);
    EXPECT_EQ(At(*pic, 20, 15).b, 0);
    EXPECT_EQ(At(*pic, 1, 1).r, 0);

    const auto png = pic->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    auto back = Texture::DecodeImage(png.data(), png.size(), "capture");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), pic->pixels());
}

TEST_P(RenderPixelTest, OverlayQuadsDrawOverTheSceneInWindowPixelsFromTheTopLeft) {
    auto m = AddQuad("Crumple/Unlit", 0);
    m->SetColor(Color(0, 0, 1));
    Texture tex(2, 1);
    tex.SetPixel(0, 0, Color(1, 0, 0));
    tex.SetPixel(1, 0, Color(0, 1, 0));
    tex.SetFilterMode(FilterMode::Point);
    // Top-left 20 × 10 pixels: left half samples the red texel, right half the green one.
    const Rect clip(0, 0, 96, 64);
    OverlayBatch::Instance().AddQuad(Rect(0, 0, 20, 10), Rect(0, 0, 1, 1), &tex, Color::white(), &clip);
    // A half-transparent white quad over the middle.
    OverlayBatch::Instance().AddQuad(Rect(40, 24, 16, 16), Rect(0, 0, 1, 1), nullptr, Color(1, 1, 1, 0.5f));
    auto shot = Shot();
    EXPECT_EQ(At(*shot, 3, 3).r, 255);
    EXPECT_EQ(At(*shot, 16, 3).g, 255);
    const Rgb mid = At(*shot, 48, 32);
    EXPECT_NEAR(mid.r, 128, 2);
    EXPECT_EQ(mid.b, 255);
    EXPECT_TRUE(OverlayBatch::Instance().empty()) << "the list is cleared once drawn";
}

TEST_P(RenderPixelTest, PointAndSpotLightsLightOnlyWithinTheirReach) {
    RenderSettings::Get().ambientIntensity = 0;
    RenderSettings::Get().skyTopColor = RenderSettings::Get().skyHorizonColor = RenderSettings::Get().skyGroundColor = Color::black();
    auto m = AddQuad("Crumple/Lit", 0, 3);
    m->SetFloat("_Glossiness", 0);
    SceneObject* lamp = SceneObject::Create("Lamp");
    lamp->transform()->SetPosition({0, 0, 2});
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->intensity = 3;
    l->range = 5;
    EXPECT_GT(At(*Shot(), 48, 32).r, 100);
    l->range = 0.5f;  // the quad is 1 m away
    EXPECT_LT(At(*Shot(), 48, 32).r, 5);
    // A spot light pointing away lights nothing; turned towards the quad it does.
    l->range = 5;
    l->type = LightType::Spot;
    l->spotAngle = 40;
    lamp->transform()->SetRotation(Quaternion::LookRotation(Vector3::back()));
    EXPECT_LT(At(*Shot(), 48, 32).r, 5);
    lamp->transform()->SetRotation(Quaternion::LookRotation(Vector3::forward()));
    EXPECT_GT(At(*Shot(), 48, 32).r, 100);
}

TEST_P(RenderPixelTest, OnTopDebugLinesShowThroughWhatIsInFrontOfThem) {
    AddQuad("Crumple/Unlit", 0)->SetColor(Color(1, 0, 0));
    // A patch of lines behind the quad on each side of the middle: the left one depth-tested,
    // the right one on top.
    for (int i = 0; i <= 40; ++i) {
        const float y = -0.3f + 0.015f * static_cast<float>(i);
        DebugDraw::Line({-0.5f, y, 5}, {-0.1f, y, 5}, Color(0, 1, 0));
        DebugDraw::Line({0.1f, y, 5}, {0.5f, y, 5}, Color(0, 1, 0), true);
    }
    auto shot = Shot();
    const Rgb hidden = At(*shot, 48 - 4, 32), shown = At(*shot, 48 + 4, 32);
    EXPECT_EQ(hidden.r, 255);
    EXPECT_EQ(hidden.g, 0);
    EXPECT_EQ(shown.g, 255);
    EXPECT_EQ(shown.r, 0);
}

// Without half-float render targets (ES without EXT_color_buffer_half_float) the scene is kept in
// 8 bits a channel: a lit, shadowed scene below white looks the same, only rounded differently.
TEST_P(RenderPixelTest, EightBitSceneFallbackLooksLikeTheHalfFloatScene) {
    LitScene();
    auto* gl = dynamic_cast<GLRenderBackend*>(&render->backend());
    ASSERT_TRUE(gl);
    EXPECT_EQ(gl->gles(), GetParam() == Window::GraphicsApi::OpenGLES);
    ASSERT_TRUE(gl->halfFloatScene()) << "Mesa renders into half floats on both contexts";
    auto wide = Shot();

    GLRenderBackend::AllowHalfFloatTargets(false);
    const bool made = render->UseGraphics(*window);
    GLRenderBackend::AllowHalfFloatTargets(true);
    ASSERT_TRUE(made);
    gl = dynamic_cast<GLRenderBackend*>(&render->backend());
    ASSERT_TRUE(gl);
    EXPECT_FALSE(gl->halfFloatScene());
    auto narrow = Shot();

    const Difference d = Compare(*wide, *narrow);
    EXPECT_GT(At(*wide, 48, 20).r + At(*wide, 48, 20).g, 40) << "the ground is lit";
    EXPECT_LT(d.mean, 3.0) << "mean channel difference";
    EXPECT_LT(d.worst, 48) << "largest channel difference";
}

// The same scene drawn on the other context: desktop GL and GLES compile one shader text and run
// one draw path, so the pictures agree to rounding.
TEST_P(RenderPixelTest, MipmappedGroundStaysCalmTowardsTheHorizonWhereAPlainOneSparkles) {
    // A fine checkerboard on a wide ground seen from low down: far away many texels fall into one
    // pixel. Without mipmaps each pixel picks one of them (black or white dots); with them the
    // distance settles to an even grey while the near ground keeps its pattern.
    // Eye 1 m up looking level: the horizon is the middle row, the ground's far edge 25 m off.
    camera->transform()->SetPosition({0, 1.0f, -12});
    camera->transform()->LookAt({0, 1.0f, 0});
    Texture checker(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) checker.SetPixel(x, y, ((x / 2 + y / 2) % 2) ? Color::white() : Color::black());
    auto tex = std::make_shared<Texture>(checker);
    SceneObject* ground = SceneObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Plane(25.6f, 25.6f));  // 5 cm cells
    auto m = std::make_shared<Material>("Crumple/Unlit");
    m->SetMainTexture(tex);
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(m);

    // The widest spread of brightness along a row of the shot.
    auto spread = [](const Texture& shot, int y) {
        int lo = 255, hi = 0;
        for (int x = 8; x < shot.width() - 8; ++x) {
            const Rgb p = At(shot, x, y);
            lo = std::min(lo, p.g);
            hi = std::max(hi, p.g);
        }
        return hi - lo;
    };
    // Far rows: the ground 7 to 12 m away, a few rows below the horizon.
    auto farSpread = [&](const Texture& shot) {
        int worst = 0;
        for (int y = 36; y < 40; ++y) worst = std::max(worst, spread(shot, y));
        return worst;
    };
    auto plain = Shot();
    ASSERT_TRUE(plain);
    EXPECT_GT(farSpread(*plain), 120) << "the unmipmapped distance aliases (else the scene shows nothing far)";

    tex->SetFilterMode(FilterMode::Trilinear);
    auto mipped = Shot();
    ASSERT_TRUE(mipped);
    EXPECT_LT(farSpread(*mipped), 40) << "mipmaps average the far checkerboard";
    EXPECT_GT(spread(*mipped, 62), 70) << "the near ground keeps its pattern";
}

TEST_P(RenderPixelTest, SurfacesWithoutAUsableNormalStillShadeInsteadOfTurningBlack) {
    // A crumpled panel can end up with zero normals; its pixels must take some light, never NaN.
    camera->backgroundColor = Color(0.5f, 0.5f, 0.5f);
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::LookRotation(Vector3(0.3f, -0.8f, 1).normalized()));
    sun->AddComponent<Light>()->type = LightType::Directional;
    const char* const shaders[] = {"Crumple/Lit", "Crumple/CarPaint", "Crumple/Glass", "Crumple/CarLight"};
    SceneObject* quad = SceneObject::Create("Flat");
    quad->transform()->SetPosition({0, 0, 3});
    auto mesh = MeshPrimitives::Quad(1.2f, 1.2f);
    mesh->SetNormals(std::vector<Vector3>(mesh->vertices().size(), Vector3::zero()));
    quad->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = quad->AddComponent<MeshRenderer>();
    for (const char* shader : shaders) {
        auto m = std::make_shared<Material>(shader);
        m->SetColor(Color(0.6f, 0.2f, 0.2f, 1));
        renderer->SetSharedMaterial(m);
        auto shot = Shot();
        int black = 0;
        for (int y = 24; y < 40; ++y)
            for (int x = 40; x < 56; ++x) {
                const Rgb p = At(*shot, x, y);
                if (p.r + p.g + p.b == 0) ++black;
            }
        EXPECT_EQ(black, 0) << shader;
    }
}

TEST_P(RenderPixelTest, TheOtherContextDrawsTheSameScene) {
    LitScene();
    auto here = Shot();
    render->UseNullBackend();
    window.reset();
    Window::Options o;
    o.width = 96;
    o.height = 64;
    o.offscreen = true;
    o.api = GetParam() == Window::GraphicsApi::OpenGL ? Window::GraphicsApi::OpenGLES : Window::GraphicsApi::OpenGL;
    window = Window::Open(o);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->api(), *o.api);
    ASSERT_TRUE(render->UseGraphics(*window));
    auto there = Shot();
    const Difference d = Compare(*here, *there);
    EXPECT_LE(d.mean, 0.5) << "mean channel difference";
    EXPECT_LE(d.worst, 8) << "largest channel difference";
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderPixelTest, AllGraphicsApis(), GraphicsApiName);
