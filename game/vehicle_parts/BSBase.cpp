/*
 * Shared helpers for collision sounds: they filter contacts by material, measure a contact's
 * strength and sideways speed, map such a number to a volume and create configured looping
 * sources. An optional SoundMaster supplies the material lists and an overall volume.
 */
#include "game/vehicle_parts/BSBase.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"

namespace BumpAndScrape {

ENGINE_REGISTER(BSBase) {
    t.Field("MaterialType", &BSBase::MaterialType);
    t.Field("Master", &BSBase::Master);
    t.Field("AudioSourceSettings", &BSBase::AudioSourceSettings);
    t.Field("Output", &BSBase::Output);
    t.Field("Priority", &BSBase::Priority);
    t.Field("StereoPan", &BSBase::StereoPan);
    t.Field("SpatialBlend", &BSBase::SpatialBlend);
    t.Field("ReverbZoneMix", &BSBase::ReverbZoneMix);
    t.Field("RolloffMode", &BSBase::RolloffMode);
    t.Field("MinDistance", &BSBase::MinDistance);
    t.Field("MaxDistance", &BSBase::MaxDistance);
}

namespace {
// Matches by address, so the same material object must be listed; one with equal properties does
// not count.
bool Holds(const std::vector<std::shared_ptr<engine::PhysicMaterial>>& list, const engine::PhysicMaterial* m) {
    return m && std::any_of(list.begin(), list.end(), [m](const auto& e) { return e.get() == m; });
}
} // namespace

// Without a master there are no lists to test, so every material passes. A null material is in
// neither list: it fails Soft and Hard but passes NonSoft, NonHard and Other.
bool BSBase::CheckMat(const engine::PhysicMaterial* m) const {
    const SoundMaster* master = Master.get();
    if (!master) return true;
    const bool soft = Holds(master->SoftMaterials, m), hard = Holds(master->HardMaterials, m);
    switch (MaterialType) {
        case BSMaterialType::All: return true;
        case BSMaterialType::Soft: return soft;
        case BSMaterialType::Hard: return hard;
        case BSMaterialType::NonSoft: return !soft;
        case BSMaterialType::NonHard: return !hard;
        case BSMaterialType::Other: return !soft && !hard;
    }
    return true;
}

void BSBase::SetAudioSettings(engine::AudioSource& s) const {
    if (!AudioSourceSettings) return;
    s.outputAudioMixerGroup = Output;
    s.priority = Priority;
    s.reverbZoneMix = ReverbZoneMix;
    s.stereoPan = StereoPan;
    s.spatialBlend = SpatialBlend;
    // Values other than 0 and 1 leave the source's own rolloff mode in place.
    if (RolloffMode == 0) s.rolloffMode = engine::AudioSource::RolloffMode::Logarithmic;
    if (RolloffMode == 1) s.rolloffMode = engine::AudioSource::RolloffMode::Linear;
    s.minDistance = MinDistance;
    s.maxDistance = MaxDistance;
}

// Impulse over mass is a change of speed, so light and heavy bodies compare on one scale: impulse
// 30 on mass 10 gives 3. This object's body is preferred, then the other's, then a mass of 10.
float BSBase::ContactSize(const engine::Collision& c) const {
    float mass = 10;
    if (const engine::Rigidbody* own = GetComponent<engine::Rigidbody>()) mass = own->mass();
    else if (const engine::Rigidbody* other = c.rigidbody.get()) mass = other->mass();
    return c.impulse.magnitude() / std::max(mass, 1e-6f);
}

float BSBase::Mastered(float volume) const {
    if (const SoundMaster* master = Master.get()) volume *= master->Volume;
    return volume;
}

// Takes the part of the velocity along the impulse out by Pythagoras. Velocity (3, 4, 0) with an
// impulse along y gives 25 - 16 = 9, a squared speed. With almost no impulse there is no
// direction, and the full squared speed is returned.
float BSBase::SideSpeedSqr(const engine::Collision& c) {
    const float length = c.impulse.magnitude();
    const engine::Vector3 n = length > 0.00001f ? c.impulse / length : engine::Vector3::zero();
    const float along = engine::Vector3::Dot(n, c.relativeVelocity);
    return c.relativeVelocity.sqrMagnitude() - along * along;
}

float BSBase::CurveVolume(float s, float a, float minVolume, float b, float maxVolume, bool aboveMax) {
    if (s > b) return aboveMax ? maxVolume : 0;
    if (s <= a) return 0;
    const float t = a == b ? 0 : engine::Mathf::Clamp01((s - a) / (b - a));
    return minVolume + (maxVolume - minVolume) * t;
}

// The source is set up but not started; playing it is left to the caller.
engine::AudioSource* BSBase::AddLoopingSource(const std::shared_ptr<engine::AudioClip>& clip) {
    auto* s = gameObject()->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->loop = true;
    s->clip = clip;
    SetAudioSettings(*s);
    return s;
}

// Returns a non-owning pointer, or null when the collider or its material is missing.
const engine::PhysicMaterial* BSBase::OtherMaterial(const engine::Collision& c) {
    const engine::Collider* other = c.collider.get();
    return other ? other->sharedMaterial().get() : nullptr;
}

} // namespace BumpAndScrape
