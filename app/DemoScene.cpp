/*
 * Builds a fixed show scene from code: the global ambient and fog settings first, then the sun,
 * ground, boxes and ball, solver settings, four cars, smoke and last the camera that is handed
 * back. Solid makes the plain mesh objects with materials from Lit, while Car instantiates a
 * catalogue template and switches its driver input off. Of the shapes made through Solid, the
 * ground alone gets a collider; the boxes and the ball are there to be looked at.
 */
#include "app/DemoScene.h"

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "game/lab/CarBodyBuilder.h"
#include "game/lab/CarBuilder.h"
#include "game/softbody/SolverSettings.h"
#include "packages/vehicle/VehicleController.h"

using namespace engine;

namespace {

// Position and rotation are local, so they are world values when no parent is given. Only a mesh
// filter and a renderer are added; a shape that must collide needs its collider from the caller.
SceneObject* Solid(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Vector3& pos,
                   Transform* parent = nullptr, const Quaternion& rot = Quaternion::identity()) {
    SceneObject* o = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
    o->transform()->SetLocalPosition(pos);
    o->transform()->SetLocalRotation(rot);
    o->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return o;
}

// Each call makes a new material, so a caller may change its result, as the ground does with its
// texture, without touching the other objects.
std::shared_ptr<Material> Lit(const Color& c, float gloss = 0.3f, float metal = 0.0f) {
    auto m = std::make_shared<Material>("Crumple/Lit");
    m->SetColor(c);
    m->SetFloat("_Glossiness", gloss);
    m->SetFloat("_Metallic", metal);
    return m;
}

// Tiles with darker joints, for the ground.
std::shared_ptr<Texture> GroundTexture() {
    // 128 pixels hold two 64-pixel tiles each way. With the repeat of 4 m set in Build, a tile is
    // 2 m wide and its 2-pixel joint about 6 cm.
    const int n = 128;
    auto t = std::make_shared<Texture>(n, n, Color::white());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool joint = x % 64 < 2 || y % 64 < 2;
            // A fixed pattern instead of random noise, so the texture is the same in every run. At
            // x = 2, y = 2 the sum is 225296, which leaves 11 modulo 23, so speck is about 0.038
            // and v about 0.88.
            const float speck = static_cast<float>((x * 7919 + y * 104729) % 23) / 23.0f * 0.08f;
            const float v = joint ? 0.55f : 0.92f - speck;
            t->SetPixel(x, y, Color(v, v, v));
        }
    t->SetFilterMode(FilterMode::Trilinear);
    return t;
}

// A catalogue car from its template, parked on the ground in its own paint, no one at the wheel.
void Car(const std::string& name, const Vector3& at, float yaw, const Color& paintColor) {
    auto tmpl = Resources::Load<Template>("CarTemplates/" + name);
    // A missing template leaves this one car out and the rest of the scene is still built.
    if (!tmpl) return;
    CarSpec spec;
    CarBuilder::Preset(name, spec);
    // The height passed in is that of the ground under the car; the spec's origin height is added
    // so that it stands on its wheels, plus 1 cm of clearance.
    SceneObject* car = SceneObject::Instantiate(*tmpl, at + Vector3(0, spec.groundToOrigin + 0.01f, 0), Quaternion::Euler(0, yaw, 0));
    if (auto* vc = car->GetComponent<vehicle::VehicleController>()) vc->input.enabled = false;
    CarBodyBuilder::Paint(*car, paintColor);
}

} // namespace

SceneObject* DemoScene::Build() {
    // This is a reference to the shared settings, so the writes below take effect directly and
    // outlast this function.
    RenderSettings::State& rs = RenderSettings::Get();
    rs.ambientIntensity = 0.75f;
    rs.fog = true;
    rs.fogStartDistance = 60;
    rs.fogEndDistance = 400;

    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(42, 75, 0));
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->color = Color(1.0f, 0.96f, 0.88f);
    light->intensity = 2.2f;
    light->shadows = LightShadows::Soft;
    light->shadowStrength = 1.0f;

    auto ground = Lit(Color(0.62f, 0.64f, 0.6f), 0.15f);
    ground->SetMainTexture(GroundTexture());
    SceneObject* g = Solid("Ground", MeshPrimitives::Plane(400, 400, 1), ground, {0, 0, 0});
    // The tile texture repeats every 4 m.
    auto plane = MeshPrimitives::Plane(400, 400, 1);
    // This is a copy of the coordinates, so the scaled values reach the mesh only through SetUVs.
    // Multiplying by 100 over 400 m gives the 4 m repeat.
    auto uv = plane->uv();
    for (auto& t : uv) t = t * 100.0f;
    plane->SetUVs(uv);
    // Replaces the unscaled plane that Solid was given.
    g->GetComponent<MeshFilter>()->SetSharedMesh(plane);

    const Color boxColors[] = {{0.85f, 0.55f, 0.15f}, {0.2f, 0.45f, 0.8f}, {0.75f, 0.75f, 0.7f}, {0.3f, 0.6f, 0.3f}};
    // The three arrays run in parallel by index. Each y is half the height in sizes, so the boxes
    // rest on the ground: the box 1.5 high sits at 0.75.
    const Vector3 boxes[] = {{-5, 1, 4}, {4.5f, 0.75f, 6}, {-3, 0.5f, -3}, {8, 1.5f, 7}};
    const Vector3 sizes[] = {{2, 2, 2}, {1.5f, 1.5f, 3}, {1, 1, 1}, {3, 3, 1}};
    for (int i = 0; i < 4; ++i)
        Solid("Box", MeshPrimitives::Box(sizes[i]), Lit(boxColors[i], 0.35f), boxes[i], nullptr, Quaternion::Euler(0, i * 17.0f, 0));
    Solid("Ball", MeshPrimitives::Sphere(0.8f, 32, 20), Lit(Color(0.9f, 0.9f, 0.92f), 0.9f, 1.0f), {3.8f, 0.8f, 2.8f});

    // A box 0.02 high reaches 1 cm above its centre, which matches the 1 cm that Car adds under
    // each car.
    g->AddComponent<BoxCollider>()->SetSize({400, 0.02f, 400});
    // An instance that already exists is kept, with its values, and no second one is made.
    if (!SolverSettings::Instance) SceneObject::Create("SolverSettings")->AddComponent<SolverSettings>();
    Car("Hatch", {0, 0, 0}, 20, Color(0.75f, 0.06f, 0.05f));
    Car("Sedan", {-2.6f, 0, 5.5f}, -70, Color(0.1f, 0.3f, 0.75f));
    Car("Pickup", {-7.5f, 0, -1.5f}, 35, Color(0.85f, 0.85f, 0.82f));
    Car("Coupe", {-1.5f, 0, 11.5f}, 150, Color(0.95f, 0.6f, 0.08f));

    // Smoke from the red car's bonnet.
    SceneObject* smoke = SceneObject::Create("Smoke");
    // A world position, not a child of the car. It lies about 1.7 m from the Hatch's origin at a
    // heading of roughly 17 degrees, close to the car's yaw of 20, so moving that car means moving
    // this too.
    smoke->transform()->SetPosition({0.5f, 1.0f, 1.6f});
    smoke->transform()->SetRotation(Quaternion::Euler(-90, 0, 0));
    auto* ps = smoke->AddComponent<ParticleSystem>();
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 7;
    // With 14 particles a second living 2.5 to 3.5 s, about 35 to 49 are alive at once.
    ps->main.startLifetime = {2.5f, 3.5f};
    ps->main.startSpeed = {0.8f, 1.4f};
    ps->main.startSize = {0.5f, 0.8f};
    ps->main.startColor = {Color(0.35f, 0.35f, 0.35f, 0.55f), Color(0.55f, 0.55f, 0.55f, 0.45f)};
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = {14, 14};
    ps->shape.angle = 12;
    ps->shape.radius = 0.2f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size.keys = {{0, 0.6f}, {1, 2.5f}};
    ps->colorOverLifetime.enabled = true;
    // Alpha rises from 0 over the first 15 percent of a particle's life and falls back to 0 at its
    // end, so puffs neither pop in nor vanish suddenly. For a life of 3 s the rise takes 0.45 s.
    ps->colorOverLifetime.color.keys = {{0, Color(1, 1, 1, 0)}, {0.15f, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}};
    ps->material = std::make_shared<Material>("Crumple/Particle");

    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->SetPosition({6.0f, 2.8f, -6.5f});
    camObj->transform()->LookAt({-0.3f, 0.7f, 0.8f});
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 50;
    // Lies beyond the fog's end at 400, so distant things are fully fogged before the far plane
    // cuts them.
    cam->farClipPlane = 600;
    camObj->AddComponent<PostProcessVolume>();
    return camObj;
}
