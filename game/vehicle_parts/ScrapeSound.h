#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "game/vehicle_parts/BSBase.h"

namespace BumpAndScrape {

class ScrapeVoices;

// A scrape sound at a fixed volume while its object's contact slides faster than MinSideSpeed;
// it stops when the slide or the contact ends. Inside a car it borrows one of the car's pooled
// voices (ScrapeVoices) for as long as it sounds; elsewhere it makes a source of its own.
class ScrapeSound : public BSBase {
    ENGINE_COMPONENT(ScrapeSound, BSBase)
public:
    std::shared_ptr<engine::AudioClip> Clip;  // the scrape sound
    float ClipVolume = 1;                     // 0..1
    float MinSideSpeed = 0.1f;                // m/s of sliding before it sounds
    float Volume = 0;                         // volume it plays at, set when it sounds
    engine::Ref<engine::AudioSource> Source;  // the source sounding now (pooled or its own)

    // The same as a persisting and an ending contact of its own object.
    void PublicOnCollisionStay(const engine::Collision& collision);
    void PublicOnCollisionExit(const engine::Collision& collision);

    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnDisable() override;

private:
    engine::AudioSource* SourceFor(const engine::Collision& collision);
    void StopSound();

    engine::Ref<ScrapeVoices> pool_;
    bool lookedForPool_ = false;
};

} // namespace BumpAndScrape
