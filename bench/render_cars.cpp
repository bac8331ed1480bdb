// CPU cost of one rendered frame with 20 skinned cars of about 5,000 vertices each whose bones
// move every frame: culling, skinning, sorting and submitting, with sun shadows on and off.
// "Null" runs the render pass without graphics (cull, skin, lists); "GL" draws through OpenGL on
// an off-screen 320 × 180 window (Mesa's software renderer here, so its time includes drawing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

// Cars stand in rows of five, so 20 cars fill four rows.
constexpr int kCars = 20;
constexpr int kBones = 24;

// A rounded car body (5,046 vertices) whose vertices follow the two nearest of kBones bones
// spread along its length.
std::shared_ptr<Mesh> CarMesh() {
    auto mesh = MeshPrimitives::RoundedBox({1.8f, 1.3f, 4.2f}, 0.3f, 13);
    std::vector<BoneWeight> w(static_cast<std::size_t>(mesh->vertexCount()));
    for (std::size_t i = 0; i < w.size(); ++i) {
        // Maps the body's length, z from -2.1 to 2.1, onto bone numbers 0 to 23. A vertex at z = 0
        // gives 11.5, so bones 11 and 12 each get weight 0.5.
        const float z = (mesh->vertices()[i].z / 4.2f + 0.5f) * (kBones - 1);
        // Stopping at kBones - 2 keeps b0 + 1 a valid bone. At the front end z is 23, so b0
        // becomes 22 and f becomes 1, which puts the whole weight on bone 23.
        const int b0 = std::clamp(static_cast<int>(std::floor(z)), 0, kBones - 2);
        const float f = std::clamp(z - static_cast<float>(b0), 0.0f, 1.0f);
        w[i].boneIndex0 = b0;
        w[i].weight0 = 1 - f;
        w[i].boneIndex1 = b0 + 1;
        w[i].weight1 = f;
    }
    mesh->SetBoneWeights(w);
    // Each bind pose is the inverse of its bone's rest offset, which Build computes with the same
    // formula: bone 0 rests at z = -2.1 and its bind pose shifts by +2.1. Change both together, or
    // the body is deformed even at rest.
    std::vector<Matrix4x4> binds;
    for (int b = 0; b < kBones; ++b)
        binds.push_back(Matrix4x4::Translate({0, 0, -(static_cast<float>(b) / (kBones - 1) - 0.5f) * 4.2f}));
    mesh->SetBindposes(binds);
    return mesh;
}

struct Scene {
    // Bones of all the cars in one flat list, car after car, 480 in total.
    std::vector<Transform*> bones;
    Light* sun = nullptr;
};

Scene Build() {
    Scene s;
    // One mesh and one paint material serve all the cars, while each car has its own renderer and
    // bones.
    auto mesh = CarMesh();
    auto paint = std::make_shared<Material>("Crumple/CarPaint");
    SceneObject* ground = SceneObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Plane(200, 200));
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Crumple/Lit"));
    for (int c = 0; c < kCars; ++c) {
        SceneObject* car = SceneObject::Create("Car");
        // The integer division picks the row and the remainder the column: car 7 lands at x = 0, z
        // = 7.
        car->transform()->SetPosition({static_cast<float>(c % 5) * 4.0f - 8.0f, 0.7f, static_cast<float>(c / 5) * 7.0f});
        auto* smr = car->AddComponent<SkinnedMeshRenderer>();
        smr->sharedMesh = mesh;
        smr->SetSharedMaterial(paint);
        for (int b = 0; b < kBones; ++b) {
            SceneObject* bone = SceneObject::Create("Bone", car->transform());
            bone->transform()->SetLocalPosition({0, 0, (static_cast<float>(b) / (kBones - 1) - 0.5f) * 4.2f});
            // The order matters: the mesh's bone indices and bind poses refer to positions in this
            // list.
            smr->bones.emplace_back(bone->transform());
            s.bones.push_back(bone->transform());
        }
    }
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
    s.sun = sun->AddComponent<Light>();
    s.sun->type = LightType::Directional;
    SceneObject* cam = SceneObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 14, -16});
    cam->transform()->LookAt({0, 0, 10});
    cam->AddComponent<Camera>();
    return s;
}

void RenderCars(benchmark::State& state, bool gl) {
    Log::SetEchoLevel(LogLevel::Warning);
    const bool shadows = state.range(0) != 0;
    Engine engine;
    std::unique_ptr<Window> window;
    RenderModule& render = engine.GetOrAddModule<RenderModule>();
    if (gl) {
        Window::Options o;
        o.width = 320;
        o.height = 180;
        o.offscreen = true;
        window = Window::Open(o);
        if (!window || !render.UseGraphics(*window)) {
            state.SkipWithError("no off-screen OpenGL context");
            return;
        }
    }
    QualitySettings::SetQualityLevel(2);
    Scene s = Build();
    s.sun->shadows = shadows ? LightShadows::Soft : LightShadows::None;
    // Warm-up frames before the timed loop, so that first-frame work stays out of the result.
    engine.RunFrames(3, 1.0 / 60.0);
    float t = 0;
    for (auto _ : state) {
        // Every bone moves, so every car is skinned again.
        t += 0.016f;
        // The index shifts the phase, so neighbouring bones turn by different angles, at most 3
        // either way. The bones are siblings under the car, so their rotations do not add up along
        // the body. This loop is part of the measured time.
        for (std::size_t i = 0; i < s.bones.size(); ++i)
            s.bones[i]->SetLocalRotation(Quaternion::Euler(std::sin(t + static_cast<float>(i)) * 3.0f, 0, 0));
        engine.Frame(1.0 / 60.0);
    }
    // Read once after the loop, so the counters are not averaged over the iterations.
    const RenderModule::Stats& st = render.stats();
    state.counters["visible"] = st.visibleRenderers;
    state.counters["casters"] = st.shadowCasters;
    state.counters["drawCalls"] = st.drawCalls;
    // Locals are destroyed in reverse order, so the window goes before the engine; the renderer
    // leaves the graphics backend while both still exist.
    render.UseNullBackend();
    QualitySettings::ResetToDefault();
}

void RenderCarsNull(benchmark::State& state) { RenderCars(state, false); }
void RenderCarsGL(benchmark::State& state) { RenderCars(state, true); }

} // namespace

// The argument arrives as state.range(0): 0 runs without shadows, 1 with soft ones.
BENCHMARK(RenderCarsNull)->ArgName("shadows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderCarsGL)->ArgName("shadows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
