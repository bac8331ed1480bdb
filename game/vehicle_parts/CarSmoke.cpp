/*
 * Watches how far the nodes around a car's engine have moved from their rest positions and turns
 * that into damage, smoke and fire. FixedUpdate measures the dents, passes the damage to the car
 * and calls CrackMe or CrashMe, which set lasting flags and show the effects if the car is being
 * driven. Update applies the particle setting and, through ShowStages, reveals effects for stages
 * reached while the car was parked. Distances are compared as squares throughout.
 */
#include "game/vehicle_parts/CarSmoke.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/ParticleSystem.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/state/GameData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(CarSmoke) {
    t.Field("target", &CarSmoke::target);
    t.Field("vc", &CarSmoke::vc);
    t.Field("maxMagnitude", &CarSmoke::maxMagnitude);
    t.Field("mySpheres", &CarSmoke::mySpheres);
    t.Field("initialLocPoses", &CarSmoke::initialLocPoses);
    t.Field("isCracked", &CarSmoke::isCracked);
    t.Field("isCrashed", &CarSmoke::isCrashed);
    t.Field("minCrackDistance", &CarSmoke::minCrackDistance);
    t.Field("minCrashDistance", &CarSmoke::minCrashDistance);
    t.Field("smoke", &CarSmoke::smoke);
    t.Field("flame", &CarSmoke::flame);
    t.Field("smokeFx", &CarSmoke::smokeFx);
    t.Field("flameFx", &CarSmoke::flameFx);
    t.Field("vehicleComponent", &CarSmoke::vehicleComponent);
    t.Field("isEngineParticles", &CarSmoke::isEngineParticles);
    t.Field("isEngineParticlesOld", &CarSmoke::isEngineParticlesOld);
}

void CarSmoke::Awake() {
    engine::Transform* t = target.get();
    if (!t) {
        engine::Log::Error("no target for particle!");
        return;
    }
    transform()->SetParent(t);
    // Looked up after the move under `target`, because the search climbs from the new parent.
    vc = GetComponentInParent<vehicle::VehicleController>(true);
}

void CarSmoke::Start() {
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    SetInitialPoses();
    if (engine::SceneObject* o = smoke.get()) smokeFx = o->GetComponentInChildren<engine::ParticleSystem>(true);
    if (engine::SceneObject* o = flame.get()) flameFx = o->GetComponentInChildren<engine::ParticleSystem>(true);
}

void CarSmoke::OnEnable() {
    // Takes the rest positions again a quarter second after each enable. The Ref is passed as a
    // parameter, not captured: the lambda object is gone before the coroutine resumes, while
    // parameters live in its frame. The component may be destroyed during the wait, hence the
    // check.
    StartRoutine([](engine::Ref<CarSmoke> self) -> engine::Routine {
        co_await engine::WaitForSeconds(0.25);
        if (self) self->SetInitialPoses();
    }(engine::Ref<CarSmoke>(this)));
}

void CarSmoke::SetInitialPoses() {
    // Missing nodes keep a zero entry so that both lists stay aligned by index. maxMagnitude is
    // not reset, so damage already done survives a new rest pose.
    initialLocPoses.assign(mySpheres.size(), engine::Vector3::zero());
    for (std::size_t i = 0; i < mySpheres.size(); ++i)
        if (PostProcessJpint* node = mySpheres[i].get()) initialLocPoses[i] = node->transform()->localPosition();
}

bool CarSmoke::IsDrivenCar() const {
    const vehicle::VehicleController* car = vc.get();
    if (!car) return false;
    const VehicleSpawner* spawner = VehicleSpawner::Instance.get();
    return !spawner || spawner->GetCurrentCar() == car->gameObject();
}

void CarSmoke::ApplyEmission(bool on) {
    for (engine::ParticleSystem* fx : {smokeFx.get(), flameFx.get()})
        if (fx) fx->emission.enabled = on;
}

void CarSmoke::Update() {
    // Engine particles follow their setting and go with the rest at the lowest quality.
    isEngineParticles = GameData::isEngineParticles && carkit::CarKitSettings::Instance().useParticleEffects;
    // Emission is touched only when the value changes. Both flags start true, so the first frame
    // applies something only if particles are off.
    if (isEngineParticles != isEngineParticlesOld) {
        ApplyEmission(isEngineParticles);
        isEngineParticlesOld = isEngineParticles;
    }
    ShowStages();
}

void CarSmoke::ShowStages() {
    // Both flags are tested because a car that goes straight to fire has isCracked still false.
    if (!(isCracked || isCrashed) || !IsDrivenCar()) return;
    if (engine::SceneObject* s = smoke.get(); s && !s->activeSelf()) s->SetActive(true);
    if (engine::SceneObject* f = flame.get(); isCrashed && f && !f->activeSelf()) f->SetActive(true);
}

void CarSmoke::FixedUpdate() {
    if (const traffic::TrafficVehicle* traffic = vehicleComponent.get(); traffic && traffic->isPlayerFar) return;
    // Keeps the index into initialLocPoses valid when the node list has changed length.
    if (initialLocPoses.size() != mySpheres.size()) SetInitialPoses();
    // Every node is looked at every step: stopping at the first dented one would leave deeper
    // dents further down the list unseen, so the fire and the damage would hang on node order.
    float deepest = 0;
    bool looked = false;
    for (std::size_t i = 0; i < mySpheres.size(); ++i) {
        const PostProcessJpint* node = mySpheres[i].get();
        if (!node) continue;
        const float d2 = (node->transform()->localPosition() - initialLocPoses[i]).sqrMagnitude();
        // maxMagnitude holds the peak of all steps and drives the damage, which therefore never
        // drops; `deepest` covers this step alone and drives the stages.
        maxMagnitude = std::max(maxMagnitude, d2);
        deepest = std::max(deepest, d2);
        looked = true;
    }
    if (!looked) return;
    if (vehicle::VehicleController* car = vc.get()) {
        // With a fire depth of 0.3 m, a dent of 0.15 m gives 0.0225 / 0.09 = 0.25, and one of 0.3
        // m gives 1.
        const float damage = maxMagnitude / (minCrashDistance * minCrashDistance);
        car->SetPowertrainDamage(damage, damage);
    }
    // The deeper stage is tested first, so a single hard hit can skip CrackMe. With the defaults
    // the limits are 0.09 and 0.01 m².
    if (deepest > minCrashDistance * minCrashDistance) CrashMe();
    else if (deepest > minCrackDistance * minCrackDistance) CrackMe();
}

void CarSmoke::CrackMe() {
    if (isCrashed || isCracked) return;
    if (IsDrivenCar())
        if (engine::SceneObject* s = smoke.get()) s->SetActive(true);
    // Set for parked cars too, so that ShowStages can show the smoke later.
    isCracked = true;
    smokeTime_ = engine::Time::time();
}

void CarSmoke::CrashMe() {
    if (isCrashed) return;
    const bool driven = IsDrivenCar();
    if (driven) {
        if (engine::SceneObject* s = smoke.get()) s->SetActive(true);
        if (engine::SceneObject* f = flame.get()) f->SetActive(true);
    }
    isCrashed = true;
    fireTime_ = engine::Time::time();
    // Fire without an earlier smoke stage starts both clocks together; an earlier smoke time is
    // kept.
    if (smokeTime_ < 0) smokeTime_ = fireTime_;
    // Only a wreck the player made counts: a spawner's current car that is not traffic.
    if (!vehicleComponent && vc && driven && VehicleSpawner::Instance) {
        const int broken = GameData::CarsBroken() + 1;
        GameData::CarsBroken(broken);
        // Tested for equality, so counts beyond the third do not ask again.
        if (broken == 3) GameData::TryShowRate();
        if (BeamCanvas* hud = BeamCanvas::Instance.get()) hud->OpenBroken();
    }
}
