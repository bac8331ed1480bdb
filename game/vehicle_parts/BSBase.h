#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/vehicle_parts/BSMaterialType.h"
#include "game/vehicle_parts/SoundMaster.h"

namespace engine {
class AudioSource;
class PhysicMaterial;
class Rigidbody;
struct Collision;
}

namespace BumpAndScrape {

// Base of the crash sound components: a filter on the other collider's physic material and a
// block of audio source settings applied to the sources a member makes.
class BSBase : public engine::Behaviour {
    ENGINE_COMPONENT(BSBase, engine::Behaviour)
public:
    BSMaterialType MaterialType = BSMaterialType::All;
    engine::Ref<SoundMaster> Master;                      // optional shared volume and material lists
    bool AudioSourceSettings = false;                     // apply the settings below to new sources
    std::shared_ptr<engine::AudioMixerGroup> Output;      // output group
    int Priority = 128;
    float StereoPan = 0;
    float SpatialBlend = 0;                               // 0 flat, 1 in space
    float ReverbZoneMix = 1;
    int RolloffMode = 0;                                  // 0 logarithmic, 1 linear; others left alone
    float MinDistance = 1;                                // m of full volume
    float MaxDistance = 500;                              // m of silence

    // Whether a contact with a surface of material `m` (null: none) makes a sound.
    bool CheckMat(const engine::PhysicMaterial* m) const;
    // Applies the settings block to `source` when AudioSourceSettings is on.
    void SetAudioSettings(engine::AudioSource& source) const;

    // Size of a contact: impulse magnitude / mass of this object's body, else the other body,
    // else 10 kg.
    float ContactSize(const engine::Collision& collision) const;
    // Volume times the master's volume (when there is a master).
    float Mastered(float volume) const;
    // Sideways speed² of a persisting contact: |v|² less the part along the impulse direction.
    static float SideSpeedSqr(const engine::Collision& collision);
    // The volume curve of bump and scrape sizes: 0 up to minSize, minVolume..maxVolume up to
    // maxSize, above it maxVolume (or 0 when aboveMax is false).
    static float CurveVolume(float size, float minSize, float minVolume, float maxSize, float maxVolume, bool aboveMax);
    // A looping source for `clip` added to this object, with the settings block applied.
    engine::AudioSource* AddLoopingSource(const std::shared_ptr<engine::AudioClip>& clip);
    // The physic material of the other collider of a contact (null without one).
    static const engine::PhysicMaterial* OtherMaterial(const engine::Collision& collision);
};

} // namespace BumpAndScrape
