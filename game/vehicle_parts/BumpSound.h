#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "game/vehicle_parts/BSBase.h"

namespace BumpAndScrape {

// One clip per contact that began, its volume by the contact's size (impulse per kilogram).
// It reacts only to PublicOnCollisionEnter, never to contacts of its own.
class BumpSound : public BSBase {
    ENGINE_COMPONENT(BumpSound, BSBase)
public:
    std::shared_ptr<engine::AudioClip> Clip;
    float BumpMinSize = 0;              // sizes up to this are silent
    float BumpMinVolume = 1;            // volume just above BumpMinSize
    float BumpMaxSize = 0;              // size of BumpMaxVolume
    float BumpMaxVolume = 1;
    bool MakeSoundAboveMaxSize = true;  // sizes above BumpMaxSize play at BumpMaxVolume (else silent)
    float PitchSpread = 0;              // pitch is 1 ± this
    float Volume = 0;                   // volume of the last bump
    float LastBumpSize = 0;             // size of the last contact handed in
    engine::Ref<engine::AudioSource> Source;  // made on first use

    // Plays the clip for a contact that began (silent below volume 0.01).
    void PublicOnCollisionEnter(const engine::Collision& collision);

protected:
    // LastBumpSize := the contact's size; the curve's volume times the master's.
    float BumpVolume(const engine::Collision& collision);
    // The bump source, made on first use: no loop, the settings block, the car kit's mixer group.
    engine::AudioSource& BumpSource(const std::shared_ptr<engine::AudioClip>& clip);
};

} // namespace BumpAndScrape
