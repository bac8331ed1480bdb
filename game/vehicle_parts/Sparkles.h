#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
class Template;
struct Collision;
}
namespace vehicle {
class VehicleController;
}
namespace BumpAndScrape {
class BumpSoundMulti;
class ScrapeSound;
}

// Per-car effects hub on the car body: sparks where the car's contact nodes strike or scrape,
// bump sounds with a cooldown, the crash size fed to the stunt score, and the car's two panel
// damage thresholds. The contact nodes hand every contact of theirs to it. Spark emitters are
// pooled (maximumContactSparkle of each kind per car, made on first contact); no sparks fly while
// the car kit's particle effects are off (the lowest quality level).
class Sparkles : public engine::Behaviour {
    ENGINE_COMPONENT(Sparkles, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::ParticleSystem>> contactSparkeList;  // impact spark pool
    std::vector<engine::Ref<engine::ParticleSystem>> scratchSparkeList;  // scraping spark pool
    int maximumContactSparkle = 5;                         // size of each spark emitter pool
    engine::Ref<engine::SceneObject> allContactParticles;  // "All Contact Particles" under the body
    std::shared_ptr<engine::AudioClip> glassSound;         // shattering glass
    std::shared_ptr<engine::AudioClip> scrapeSound;        // scraping metal, also the nodes' scrape sound
    std::vector<std::shared_ptr<engine::AudioClip>> bumpSounds;  // the crash sound catalogue
    engine::Ref<BumpAndScrape::BumpSoundMulti> bumps;      // the car's bump sound
    engine::Ref<BumpAndScrape::ScrapeSound> scrape;        // the body's own scrape sound
    bool isOff = false;                                    // switches all spark handling off
    float minCrashDistance = 0.25f;                        // tear-off threshold copied by panels
    float minSwayDistance = 0.125f;                        // sway threshold copied by panels
    engine::Ref<vehicle::VehicleController> myVehicle;     // the car, for the stunt score
    bool bumpReady = false;                                // a bump sound may play
    float bumpCD = 0.1f;                                   // seconds until bumpReady
    float crashCD = 0;                                     // seconds until the next crash report
    float crashDiminishing = 1;                            // 0..1 factor on reported crash strength
    bool nodeCrashOpen = false;                            // a node crash is being summed up
    engine::Vector3 nodeCrashImpulse;                      // impulse on the nodes so far in it (N s)

    // A contact of one of the car's nodes began: impact sparks at its first point.
    void OnCollEnter(const engine::Collision& collision);
    // A contact of one of the car's nodes began: a bump sound, at most one every 0.25 s.
    void CallBump(const engine::Collision& collision);
    // A contact of one of the car's nodes persists: scraping sparks along its points.
    void OnCollStay(const engine::Collision& collision);
    // A contact of one of the car's nodes ended: scraping sparks stop.
    void OnCollExit();
    // A contact step of one of the car's nodes (`began`: its first). The body's boxes sit inside the
    // nodes, so hits land on nodes, each taking a share of the blow: a contact start opens a crash
    // (when crashCD has run out), the impulses of every node contact step in the next 0.1 s are
    // summed, and the sum is reported like a body contact, crashDiminishing x |impulse| / 5000.
    void AddNodeImpulse(const engine::Collision& collision, bool began);

    void Awake() override;
    void Update() override;
    // The body's own contacts feed the stunt score.
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

private:
    bool EffectsOn() const;
    void FillPool(const engine::Template& effect, std::vector<engine::Ref<engine::ParticleSystem>>& pool);
};
