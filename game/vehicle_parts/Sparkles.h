#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
struct Collision;
}

// Per-car effects hub on the car body: sparks where the car's contact nodes strike or scrape,
// bump sounds with a cooldown, the crash size fed to the stunt score, and the car's two panel
// damage thresholds. The contact nodes hand every contact of theirs to it.
class Sparkles : public engine::Behaviour {
    ENGINE_COMPONENT(Sparkles, engine::Behaviour)
public:
    int maximumContactSparkle = 5;                       // size of each spark emitter pool
    engine::Ref<engine::SceneObject> allContactParticles;  // "All Contact Particles" under the body
    std::shared_ptr<engine::AudioClip> glassSound;       // shattering glass
    std::shared_ptr<engine::AudioClip> scrapeSound;      // scraping metal, also the nodes' scrape sound
    bool isOff = false;                                  // switches all spark handling off
    float minCrashDistance = 0.25f;                      // tear-off threshold copied by panels
    float minSwayDistance = 0.125f;                      // sway threshold copied by panels
    bool bumpReady = false;                              // a bump sound may play
    float bumpCD = 0.1f;                                 // seconds until bumpReady
    float crashCD = 0;                                   // seconds until the next crash report
    float crashDiminishing = 1;                          // 0..1 factor on reported crash strength

    // A contact of one of the car's nodes began: impact sparks at its first point.
    void OnCollEnter(const engine::Collision& collision);
    // A contact of one of the car's nodes began: a bump sound, at most one every 0.25 s.
    void CallBump(const engine::Collision& collision);
    // A contact of one of the car's nodes persists: scraping sparks along its points.
    void OnCollStay(const engine::Collision& collision);
    // A contact of one of the car's nodes ended: scraping sparks stop.
    void OnCollExit();
};
