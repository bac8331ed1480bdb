#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "game/vehicle_parts/BSBase.h"

namespace BumpAndScrape {

// A looping scrape or a looping roll while its object's contact slides: a body whose contact
// point barely moves against the surface (under 1 m/s) rolls, otherwise it scrapes. Both stop
// when the contact ends.
class ScrapeOrRollSound : public BSBase {
    ENGINE_COMPONENT(ScrapeOrRollSound, BSBase)
public:
    std::shared_ptr<engine::AudioClip> ScrapeClip;
    float ScrapeClipVolume = 1;
    std::shared_ptr<engine::AudioClip> RollClip;
    float RollClipVolume = 1;
    float MinSideSpeed = 0.1f;  // m/s
    float Volume = 0;
    engine::Ref<engine::AudioSource> ScrapeSource;
    engine::Ref<engine::AudioSource> RollSource;
    engine::Vector3 ContactSpeed{};  // m/s of the contact point against the other body
    engine::Vector3 ContactPoint{};  // world, a step ahead
    engine::Ref<engine::Rigidbody> RB;
    bool IsScraping = false;
    bool IsRolling = false;

    void Awake() override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    // Plays (on) or stops (off) one looping source, made on first need.
    void Loop(bool on, engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip, float clipVolume);
};

} // namespace BumpAndScrape
