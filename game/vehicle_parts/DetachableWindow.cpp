/*
 * Compares the nodes around the window with their positions saved in Awake and lets the farthest
 * one decide between cracked and shattered glass. The state shows through two integer properties
 * on a material copy that InitMat puts on the body renderer, so other users of the shared glass
 * are not marked. Until that copy exists current is null, which the methods that write the marks
 * allow for. Shattering is final and ends the checks.
 */
#include "game/vehicle_parts/DetachableWindow.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/vehicle_parts/MaterialSlot.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/carkit/AudioSourceFactory.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(DetachableWindow) {
    t.Field("mySpheres", &DetachableWindow::mySpheres);
    t.Field("initialLocPoses", &DetachableWindow::initialLocPoses);
    t.Field("isCracked", &DetachableWindow::isCracked);
    t.Field("isCrashed", &DetachableWindow::isCrashed);
    t.Field("minCrackDistance", &DetachableWindow::minCrackDistance);
    t.Field("minCrashDistance", &DetachableWindow::minCrashDistance);
    t.Field("materialIndex", &DetachableWindow::materialIndex);
    t.Field("myCar", &DetachableWindow::myCar);
    t.Field("shatterEffect", &DetachableWindow::shatterEffect);
}

// A missing node still gets an entry, a zero vector, so that index i means the same node in both
// lists. FixedUpdate skips missing nodes and never reads that zero.
void DetachableWindow::Awake() {
    initialLocPoses.clear();
    for (const auto& ref : mySpheres) {
        const PostProcessJpint* node = ref.get();
        initialLocPoses.push_back(node ? node->transform()->localPosition() : engine::Vector3{});
    }
}

void DetachableWindow::Start() {
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    // Its nodes stand still while its car sleeps parked: the glass cannot crack further then.
    if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) car->PauseWhileParked(this);
    StartRoutine(InitMatSoon());
}

engine::Routine DetachableWindow::InitMatSoon() {
    co_await engine::WaitForSeconds(0);
    InitMat();
}

// When the renderer is missing or materialIndex is outside its slots, current stays null and
// Repair returns without doing anything.
void DetachableWindow::InitMat() {
    _renderer = myCar;
    if (engine::Renderer* r = _renderer.get()) current = MaterialSlot::MakeOwnCopy(*r, materialIndex, original);
    Repair();
}

// Touches the material only; isCracked and isCrashed keep their values.
void DetachableWindow::Repair() {
    if (!current) return;
    current->SetInt("_CrackedGlass", 0);
    current->SetInt("_BrokenGlass", 0);
}

void DetachableWindow::FixedUpdate() {
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    if (isCrashed) return;  // nothing further can happen to shattered glass
    // The farthest-pushed node decides, so a window whose first displaced node is only a little
    // in still shatters when another node goes past the shatter distance.
    float worst = 0;
    // Both lists are registered fields and may differ in length, so only the part they share is
    // read.
    const std::size_t n = std::min(mySpheres.size(), initialLocPoses.size());
    for (std::size_t i = 0; i < n; ++i)
        if (const PostProcessJpint* node = mySpheres[i].get())
            worst = std::max(worst, (node->transform()->localPosition() - initialLocPoses[i]).sqrMagnitude());
    // The larger distance is tested first, or a hard hit would only crack the glass. With the
    // defaults a node 0.35 m in (0.1225 against 0.09) shatters it straight away, and one 0.2 m in
    // (0.04 against 0.01) cracks it. A single step is enough here, with no count of steps as for
    // panels.
    if (worst > minCrashDistance * minCrashDistance) CrashMe();
    else if (worst > minCrackDistance * minCrackDistance) CrackMe();
}

void DetachableWindow::CrackMe() {
    if (isCrashed || isCracked) return;
    if (current) current->SetInt("_CrackedGlass", 1);
    isCracked = true;
}

// May follow CrackMe or come without it. A window with no shatterEffect stops after the mark and
// the flag, without a sound.
void DetachableWindow::CrashMe() {
    if (isCrashed) return;
    if (current) current->SetInt("_BrokenGlass", 1);
    isCrashed = true;
    engine::SceneObject* shower = shatterEffect.get();
    if (!shower) return;
    shower->SetActive(true);
    // Keeps its place in the world, so the glass stays behind while the car moves on.
    shower->transform()->SetParent(nullptr, true);
    const Sparkles* sparkles = GetComponentInParent<Sparkles>(true);
    engine::AudioSource* sound = carkit::AudioSourceFactory::NewAudioSource(
        *gameObject(), "Explosion AudioSource", 0, 25, 0.1f, sparkles ? sparkles->glassSound : nullptr, false, true, true);
    sound->rolloffMode = engine::AudioSource::RolloffMode::Linear;
}
