#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "game/vehicle_parts/BSBase.h"

namespace BumpAndScrape {

// A looping scrape while its object's contact slides, its volume by the contact's size.
class ScrapeSoundPlus : public BSBase {
    ENGINE_COMPONENT(ScrapeSoundPlus, BSBase)
public:
    std::shared_ptr<engine::AudioClip> Clip;
    float ScrapeMinSize = 0;
    float ScrapeMinVolume = 1;
    float ScrapeMaxSize = 0;
    float ScrapeMaxVolume = 1;
    float MinSideSpeed = 0.1f;  // m/s
    float Volume = 0;
    float LastScrapeSize = 0;
    engine::Ref<engine::AudioSource> Source;
    engine::Ref<engine::Rigidbody> RB;  // this object's body, found when created

    void Awake() override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
};

} // namespace BumpAndScrape
