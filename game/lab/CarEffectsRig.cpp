/*
 * Fits a built car tree with an engine state holding smoke and flame particle effects, then sets
 * up its painted renderers. The two halves are independent: one works from the soft-body nodes and
 * the spec's dent limits, the other from the skinned renderers and their material slots.
 * Everything is found by searching the car, so nodes, panels and materials must be in place
 * beforehand.
 */
#include "game/lab/CarEffectsRig.h"

#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/lab/CarSpec.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "game/vehicle_parts/CarSmoke.h"
#include "game/vehicle_parts/GlassMaterial.h"

using engine::SceneObject;
using engine::Vector3;

namespace {

// The node station around the engine: the front axle row just ahead of it. The bumper and crush
// rows ahead of it fold in any real hit (a quarter of a metre at 10 m/s); the axle row moves only
// once the nose is spent, so a real front crash smokes and only a heavy one burns (the dents that
// do so are in the car's spec).
bool AroundTheEngine(const std::string& name) { return name.rfind("FrontAxle_", 0) == 0; }

// Holds what smoke and flame have in common; the caller then sets lifetimes, rates and curves.
// Particles are simulated in world space, so those already emitted stay behind as the car drives
// on.
SceneObject* Effect(SceneObject& parent, const char* name, const char* material) {
    SceneObject* o = SceneObject::Create(name, parent.transform());
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 1;
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    ps->shape.shapeType = engine::ParticleSystemShapeType::Cone;
    ps->shape.angle = 12;
    ps->shape.radius = 0.25f;
    ps->sizeOverLifetime.enabled = true;
    ps->colorOverLifetime.enabled = true;
    ps->material = engine::Resources::Load<engine::Material>(material);
    // The cone points up out of the bonnet.
    o->transform()->SetLocalRotation(engine::Quaternion::Euler(-90, 0, 0));
    // Left switched off, so a new car shows neither smoke nor flame.
    o->SetActive(false);
    return o;
}

void AddEngine(const CarSpec& s, SceneObject& car) {
    const std::vector<PostProcessJpint*> nodes = car.GetComponentsInChildren<PostProcessJpint>(true);
    SceneObject* engineBay = SceneObject::Create("Engine", car.transform());
    // The spec measures belt height from the ground, but the position is in the car's frame, hence
    // the subtraction: 0.9 with an origin 0.5 up gives 0.4. Lengthwise it sits 0.75 behind the
    // nose: a length of 4 gives z = 1.25.
    engineBay->transform()->SetLocalPosition({0, s.beltHeight - s.groundToOrigin, s.length / 2 - 0.75f});
    // Smoke must come at a smaller dent than fire, and neither at zero; equal values fail too.
    assert(s.engineSmokeDent > 0 && s.engineSmokeDent < s.engineFireDent);
    auto* state = engineBay->AddComponent<CarSmoke>();
    state->target = car.transform();
    state->minCrackDistance = s.engineSmokeDent;
    state->minCrashDistance = s.engineFireDent;
    for (PostProcessJpint* n : nodes)
        if (AroundTheEngine(n->gameObject()->name)) state->mySpheres.emplace_back(n);

    SceneObject* smoke = Effect(*engineBay, "Smoke", "Materials/EngineSmoke");
    auto* sp = smoke->GetComponent<engine::ParticleSystem>();
    sp->main.startLifetime = {1.6f, 2.6f};
    sp->main.startSpeed = {0.8f, 1.6f};
    sp->main.startSize = {0.35f, 0.6f};
    sp->main.startRotation = {0, 360};
    sp->main.gravityModifier = -0.05f;
    // Room for the steady state: 28 a second living at most 2.6 seconds is about 73 particles.
    sp->main.maxParticles = 90;
    sp->emission.rateOverTime = {28, 28};
    sp->sizeOverLifetime.size.keys = {{0, 0.6f}, {1, 3.0f}};
    // Alpha starts and ends at zero, so puffs fade in and out instead of popping.
    sp->colorOverLifetime.color.keys = {{0, engine::Color(0.75f, 0.75f, 0.75f, 0)},
                                        {0.1f, engine::Color(0.75f, 0.75f, 0.75f, 0.9f)},
                                        {1, engine::Color(0.5f, 0.5f, 0.5f, 0)}};
    sp->rotationOverLifetime.enabled = true;
    sp->rotationOverLifetime.angularVelocity = {-40, 40};

    SceneObject* flame = Effect(*engineBay, "Flame", "Materials/EngineFlame");
    auto* fp = flame->GetComponent<engine::ParticleSystem>();
    fp->main.startLifetime = {0.35f, 0.7f};
    fp->main.startSpeed = {1.2f, 2.4f};
    fp->main.startSize = {0.25f, 0.45f};
    fp->main.startRotation = {0, 360};
    fp->main.maxParticles = 70;
    fp->emission.rateOverTime = {60, 60};
    // Replaces the 0.25 set in Effect.
    fp->shape.radius = 0.3f;
    fp->sizeOverLifetime.size.keys = {{0, 1}, {1, 0.2f}};
    fp->colorOverLifetime.color.keys = {{0, engine::Color(1, 0.9f, 0.5f, 1)},
                                        {0.5f, engine::Color(1, 0.45f, 0.1f, 0.9f)},
                                        {1, engine::Color(0.6f, 0.1f, 0.02f, 0)}};
    state->smoke = smoke;
    state->flame = flame;
}

// Goes by shader, not by material, so differently coloured paints all match; an empty slot or a
// material without a shader does not.
bool IsPaint(const std::shared_ptr<engine::Material>& m) { return m && m->shader() && m->shader()->name() == "Crumple/CarPaint"; }

void AddPaint(SceneObject& car) {
    auto* customizer = car.GetComponent<CarCustomizer>();
    const auto seeThrough = engine::Resources::Load<engine::Material>("Materials/SeeThroughBody");
    for (engine::SkinnedMeshRenderer* r : car.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        // Paint slots in ascending order: materials paint, trim, paint give 0 and 2.
        std::vector<int> slots;
        const auto& list = r->sharedMaterials();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (IsPaint(list[i])) slots.push_back(static_cast<int>(i));
        if (slots.empty()) continue;
        // The main shell carries the paint slot the garage colour goes into.
        if (customizer && (!customizer->myCar || r->gameObject()->name == "Body")) {
            // Until a car renderer is set, the first painted one stands in; "Body" replaces it
            // whenever it turns up, and later panels cannot displace it.
            customizer->myCar = r;
            customizer->bodyIndex = slots.front();
        }
        auto* glass = r->gameObject()->AddComponent<GlassMaterial>();
        glass->myRenderer = r;
        glass->indexes = slots;
        glass->glassMaterial = seeThrough;
    }
}

} // namespace

// Call once per car: a second run would add another Engine object and more GlassMaterial
// components.
void CarEffectsRig::Apply(const CarSpec& s, SceneObject& car) {
    AddEngine(s, car);
    AddPaint(car);
}
