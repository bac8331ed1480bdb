/*
 * Runs the render pass with no graphics and checks its decisions: which renderers are visible,
 * which cameras and shadow casters count, and what reaches the backend. Tests build a scene with
 * MakeCamera and MakeBox, run a frame, then read visible flags, the module's stats or a spy
 * backend. These results describe the last pass, so a changed scene needs another frame before it
 * is checked. Quality level and screen size are static, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderModule.h"
#include "support/EngineFixture.h"

using namespace engine;

// The render pass without graphics: culling, visible flags, cameras and what is handed on.
class RenderPassTest : public EngineFixture {
protected:
    // The tag makes this camera a candidate for Camera::main. Position comes before LookAt,
    // because the direction is worked out from where the camera stands.
    Camera* MakeCamera(const Vector3& pos, const Vector3& lookAt) {
        SceneObject* o = SceneObject::Create("Cam");
        o->tag = "MainCamera";
        o->transform()->SetPosition(pos);
        o->transform()->LookAt(lookAt);
        return o->AddComponent<Camera>();
    }
    // Each box gets a material of its own, so changing one leaves the others alone.
    MeshRenderer* MakeBox(const Vector3& pos) {
        SceneObject* o = SceneObject::Create("Box");
        o->transform()->SetPosition(pos);
        o->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box());
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<Material>("Crumple/Lit"));
        return r;
    }
};

TEST_F(RenderPassTest, RenderersAreVisibleOnlyInsideACamerasViewAndLayers) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(engine->GetModule<RenderModule>()) << "a camera brings the render pass";
    MeshRenderer* ahead = MakeBox({0, 0, 10});
    MeshRenderer* behind = MakeBox({0, 0, -10});
    // Straight ahead, but beyond the far clip plane.
    MeshRenderer* tooFar = MakeBox({0, 0, 2000});
    // Within the view, so only its layer can hide it.
    MeshRenderer* hiddenLayer = MakeBox({1, 0, 10});
    hiddenLayer->gameObject()->layer = 5;
    // Clears bit 5 and leaves the other layers on.
    cam->cullingMask = LayerMask(~(1u << 5));
    Frames(1);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(tooFar->isVisible());
    EXPECT_FALSE(hiddenLayer->isVisible());
    EXPECT_EQ(engine->GetModule<RenderModule>()->stats().visibleRenderers, 1);

    ahead->SetEnabled(false);
    // Disabling drops the flag at once, without waiting for the next pass.
    EXPECT_FALSE(ahead->isVisible());
    cam->transform()->LookAt({0, 0, -1});
    Frames(1);
    EXPECT_TRUE(behind->isVisible());
}

TEST_F(RenderPassTest, CamerasConvertBetweenWorldScreenAndRays) {
    Screen::SetSize(200, 100);
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    cam->fieldOfView = 90;
    // The screen is 200 × 100, so a point on the view axis lands at (100, 50). The z of a screen
    // point is the distance ahead in world units, not a 0 to 1 depth.
    const Vector3 center = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(center.x, 100, 1e-3f);
    EXPECT_NEAR(center.y, 50, 1e-3f);
    EXPECT_NEAR(center.z, 5, 1e-4f);
    // 90° vertical: the top edge is at y = z.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 5}).y, 100, 1e-3f);
    // The view is twice as wide as high, so at z = 5 the right edge lies at x = 10.
    EXPECT_NEAR(cam->WorldToScreenPoint({10, 0, 5}).x, 200, 1e-3f) << "aspect 2";
    const Vector3 back = cam->ScreenToWorldPoint({150, 75, 4});
    // Going back through WorldToScreenPoint proves the two conversions are inverses for a point
    // off the axis.
    EXPECT_NEAR((cam->WorldToScreenPoint(back) - Vector3(150, 75, 4)).magnitude(), 0, 1e-3f);
    const Ray ray = cam->ScreenPointToRay({100, 50, 0});
    EXPECT_NEAR(ray.direction.z, 1, 1e-5f);
    // Rays start on the near plane, not at the camera's position.
    EXPECT_NEAR(ray.origin.z, cam->nearClipPlane, 1e-4f);

    cam->rect = Rect(0.5f, 0, 0.5f, 1);  // right half
    // The right half spans pixels 100 to 200, so its centre is 150: screen points are counted from
    // the window's edge, not the camera's rect.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 5}).x, 150, 1e-3f);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    // orthographicSize is half the view's height, so y = 2 is the top edge at any distance.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 2, 5}).y, 100, 1e-3f);
    EXPECT_NEAR(cam->ScreenPointToRay({150, 100, 0}).origin.y, 2, 1e-4f);
    Screen::SetSize(1280, 720);
}

TEST_F(RenderPassTest, MainCameraAndDepthOrder) {
    Camera* a = MakeCamera({0, 0, 0}, {0, 0, 1});
    SceneObject* o = SceneObject::Create("Overlay");
    auto* b = o->AddComponent<Camera>();
    // The second camera has no tag: it is counted and rendered but cannot be the main one.
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    b->depth = -1;
    Frames(1);
    EXPECT_EQ(engine->GetModule<RenderModule>()->stats().cameras, 2);
    a->SetEnabled(false);
    // With the tagged camera disabled there is no main camera; the untagged one does not step in.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderPassTest, ShadowCastersAreListedOnlyAtLevelsWithShadows) {
    MakeCamera({0, 2, -5}, {0, 0, 0});
    MakeBox({0, 0, 0});
    MeshRenderer* noCast = MakeBox({2, 0, 0});
    noCast->shadowCastingMode = ShadowCastingMode::Off;
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, 0, 0));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->shadows = LightShadows::Soft;
    QualitySettings::SetQualityLevel(3);
    Frames(1);
    // Two boxes are in view, but the one with casting switched off is left out.
    EXPECT_EQ(engine->GetModule<RenderModule>()->stats().shadowCasters, 1);
    QualitySettings::SetQualityLevel(0);
    Frames(1);
    EXPECT_EQ(engine->GetModule<RenderModule>()->stats().shadowCasters, 0);
    QualitySettings::ResetToDefault();
}

TEST_F(RenderPassTest, LevelsOfDetailSwitchWithDistanceAndTheQualityBias) {
    QualitySettings::SetQualityLevel(2);  // bias 1
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    cam->fieldOfView = 60;
    MeshRenderer* fine = MakeBox({0, 0, 10});
    // Both boxes stand on the same spot, so only the group can decide which one is seen.
    MeshRenderer* coarse = MakeBox({0, 0, 10});
    SceneObject* o = SceneObject::Create("Lod");
    o->transform()->SetPosition({0, 0, 10});
    auto* g = o->AddComponent<LODGroup>();
    g->size = 2;
    // Fine is used from 10 % of the screen height upwards, coarse from 2 % to 10 %, and nothing
    // below that.
    g->lods = {LOD{0.1f, {Ref<Renderer>(fine)}}, LOD{0.02f, {Ref<Renderer>(coarse)}}};
    // At 10 m a 2 m object fills 2 / (2 × 10 × tan 30°) = 17 % of the height.
    EXPECT_NEAR(g->ScreenRelativeHeight(*cam), 0.1732f, 1e-3f);
    Frames(1);
    EXPECT_TRUE(fine->isVisible());
    EXPECT_FALSE(coarse->isVisible());

    // Only the group's object moves. The boxes stay at z = 10, well within view, so a hidden one
    // was hidden by its level of detail and not by the frustum.
    o->transform()->SetPosition({0, 0, 20});  // 8.7 %: the coarse level
    Frames(1);
    EXPECT_FALSE(fine->isVisible());
    EXPECT_TRUE(coarse->isVisible());

    QualitySettings::SetQualityLevel(3);  // bias 1.5: 13 %, fine again
    Frames(1);
    EXPECT_TRUE(fine->isVisible());

    // The height is about 0.35 %, or 0.52 % with the bias of 1.5, still under the last threshold
    // of 2 %.
    o->transform()->SetPosition({0, 0, 500});  // below the last level: nothing
    Frames(1);
    EXPECT_FALSE(fine->isVisible());
    EXPECT_FALSE(coarse->isVisible());
    QualitySettings::ResetToDefault();
}

TEST_F(RenderPassTest, PostProcessingNeedsAnEnabledVolumeAndALevelThatHasIt) {
    // Seen through what the pass hands the backend: a counting backend records the settings.
    struct Spy : NullRenderBackend {
        bool post = false;
        void DrawCamera(const CameraView& v) override { post = v.post.enabled; }
    };
    auto spy = std::make_unique<Spy>();
    // The module takes ownership of the spy, so a plain pointer is kept to read it. It is valid
    // only while this backend stays in use.
    Spy* s = spy.get();
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    auto& render = *engine->GetModule<RenderModule>();
    render.UseBackend(std::move(spy));
    QualitySettings::SetQualityLevel(2);
    Frames(1);
    EXPECT_FALSE(s->post) << "no volume";
    // A volume that is not global serves the camera on whose object it sits.
    auto* vol = cam->gameObject()->AddComponent<PostProcessVolume>();
    Frames(1);
    EXPECT_TRUE(s->post);
    QualitySettings::SetQualityLevel(1);
    Frames(1);
    EXPECT_FALSE(s->post) << "level 1 has no post-processing";
    // Back to a level with post-processing, so the disabled volume is the only reason left for it
    // to be off.
    QualitySettings::SetQualityLevel(3);
    vol->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(s->post);
    SceneObject* global = SceneObject::Create("Global");
    global->AddComponent<PostProcessVolume>()->isGlobal = true;
    Frames(1);
    EXPECT_TRUE(s->post) << "a global volume serves every camera";
    QualitySettings::ResetToDefault();
}

TEST_F(RenderPassTest, BlendedItemsGoFarToNearAndEqualDistancesKeepTheirOrder) {
    // Few items are sorted in place, many through a buffer: the same order either way.
    struct Spy : NullRenderBackend {
        // Materials stand for the items: each box has its own, so the list of pointers gives the
        // draw order.
        std::vector<const Material*> order;
        void DrawCamera(const CameraView& v) override {
            order.clear();
            for (const DrawItem& item : v.transparent) order.push_back(item.material);
        }
    };
    // Counts run from few to many so that both ways of sorting are used.
    for (const int count : {10, 64, 65, 200}) {
        SCOPED_TRACE(count);
        // The old engine is destroyed first; assigning directly would build the new one while the
        // old one still lived.
        engine.reset();
        engine = std::make_unique<Engine>();
        MakeCamera({0, 0, 0}, {0, 0, 1});
        auto spy = std::make_unique<Spy>();
        Spy* s = spy.get();
        engine->GetModule<RenderModule>()->UseBackend(std::move(spy));
        struct Item {
            float z;
            const Material* material;
        };
        std::vector<Item> made;
        for (int i = 0; i < count; ++i) {
            // Multiplying by 3 mixes the distances: 10, 13, 16, 12, 15, 11, 14, then again from
            // 10. Creation order is therefore not already the sorted order, and with 10 boxes
            // three distances occur twice.
            const float z = 10.0f + static_cast<float>((i * 3) % 7);  // seven distances, many ties
            MeshRenderer* r = MakeBox({0, 0, z});
            // The glass shader puts the box in the transparent list, the one the spy reads.
            r->SetSharedMaterial(std::make_shared<Material>("Crumple/Glass"));
            made.push_back({z, r->sharedMaterial().get()});
        }
        // Built independently of the pass: the camera is at the origin looking along +z, so a
        // larger z is farther. A stable sort keeps ties in creation order; with 10 boxes the order
        // starts with boxes 2 and 9, both at 16.
        std::stable_sort(made.begin(), made.end(), [](const Item& a, const Item& b) { return a.z > b.z; });
        std::vector<const Material*> expected;
        for (const Item& m : made) expected.push_back(m.material);
        Frames(1);
        EXPECT_EQ(s->order, expected);
    }
}
