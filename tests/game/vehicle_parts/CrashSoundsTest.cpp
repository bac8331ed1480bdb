// Crash sounds: the bump volume curve and the master's share, the material filter, the side speed
// of a contact, a car's scrape voices shared by all its nodes, and the spark and bump rules of
// the car's effects hub (five emitters per pool, one bump per 0.25 s, the crash score's fall).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/state/StateFixture.h"
#include "game/vehicle_parts/BumpSoundMulti.h"
#include "game/vehicle_parts/ScrapeOrRollSound.h"
#include "game/vehicle_parts/ScrapeSound.h"
#include "game/vehicle_parts/ScrapeVoices.h"
#include "game/vehicle_parts/Sparkles.h"

using namespace BumpAndScrape;
using engine::SceneObject;
using engine::Vector3;

namespace {

// A contact with an impulse (N·s), a relative velocity (m/s) and `points` contact points.
engine::Collision Contact(const Vector3& impulse, const Vector3& velocity, int points = 1, engine::Collider* other = nullptr) {
    engine::Collision c;
    c.impulse = impulse;
    c.relativeVelocity = velocity;
    c.collider = other;
    // The points lie one metre apart along x, starting at the origin, and all have an upward
    // normal whatever the impulse. A count of 0 gives a collision without contact points.
    for (int i = 0; i < points; ++i) {
        engine::ContactPoint p;
        p.point = {static_cast<float>(i), 0, 0};
        p.normal = Vector3::up();
        c.contacts.push_back(p);
    }
    return c;
}

} // namespace

// The cases call the collision handlers directly with made-up contacts, so impulse and speed are
// exact and no physics contact is needed.
class BumpAndScrapeSounds : public StateFixture {};

TEST_F(BumpAndScrapeSounds, TheBumpCurveAndTheMastersShare) {
    struct Case {
        float size;
        bool aboveMax;
        float volume;
    };
    // The curve runs straight from volume 0.2 at size 2 to volume 1 at size 10. Size 6 is halfway,
    // so 0.2 + 0.5 × 0.8 = 0.6. Size 2 itself is still silent, size 10 already has the full
    // volume, and a size of 12 is silent when the last argument is false.
    for (const Case& c : {Case{6, true, 0.6f}, Case{1, true, 0}, Case{2, true, 0}, Case{10, true, 1}, Case{12, true, 1},
                          Case{12, false, 0}})
        EXPECT_NEAR(BSBase::CurveVolume(c.size, 2, 0.2f, 10, 1, c.aboveMax), c.volume, 1e-5f) << c.size;
    // With both sizes at 3 the range has no width, and interpolating over it would divide by zero.
    // The rule for sizes above the maximum has to settle this case.
    EXPECT_EQ(BSBase::CurveVolume(5, 3, 0.4f, 3, 1, true), 1) << "equal sizes: above is the maximum";

    // A real bump member on a 10 kg body: impulse 40 N·s is size 4 (volume 0.4), times master 0.02: silent.
    SceneObject* o = SceneObject::Create("Prop");
    // Bump size is impulse divided by mass, so 10 kg turns 40 N·s into 4 and 60 N·s into 6.
    o->AddComponent<engine::Rigidbody>()->SetMass(10);
    auto* master = o->AddComponent<SoundMaster>();
    master->Volume = 0.02f;
    auto* bump = o->AddComponent<BumpSound>();
    bump->Clip = engine::Resources::Load<engine::AudioClip>("Sounds/Crash/Crash1");
    bump->BumpMinSize = 2, bump->BumpMinVolume = 0.2f, bump->BumpMaxSize = 10, bump->BumpMaxVolume = 1;
    bump->Master = master;
    bump->PublicOnCollisionEnter(Contact({0, 40, 0}, {0, -3, 0}));
    // The size is recorded even when the bump turns out too quiet to play.
    EXPECT_FLOAT_EQ(bump->LastBumpSize, 4);
    // A silent bump does not create a sound source; the first audible one does.
    EXPECT_FALSE(bump->Source) << "0.4 × 0.02 is below 0.01";
    master->Volume = 1;
    bump->PublicOnCollisionEnter(Contact({0, 60, 0}, {0, -3, 0}));
    ASSERT_TRUE(bump->Source);
    EXPECT_NEAR(bump->Source->volume, 0.6f, 1e-5f);
    EXPECT_TRUE(bump->Source->isPlaying());
}

TEST_F(BumpAndScrapeSounds, TheMaterialFilter) {
    // The three materials have the same contents, so the filter can tell them apart only by which
    // object each one is.
    auto soft = std::make_shared<engine::PhysicMaterial>();
    auto hard = std::make_shared<engine::PhysicMaterial>();
    auto other = std::make_shared<engine::PhysicMaterial>();
    SceneObject* o = SceneObject::Create("Prop");
    auto* master = o->AddComponent<SoundMaster>();
    master->SoftMaterials = {soft};
    master->HardMaterials = {hard};
    auto* member = o->AddComponent<BumpSound>();
    struct Case {
        BSMaterialType type;
        bool soft, hard, other, none;
    };
    // A missing material counts as neither soft nor hard: Soft and Hard reject it, while NonSoft,
    // NonHard and Other accept it. Other takes just what is in neither list.
    for (const Case& c : {Case{BSMaterialType::All, true, true, true, true}, Case{BSMaterialType::Soft, true, false, false, false},
                          Case{BSMaterialType::Hard, false, true, false, false}, Case{BSMaterialType::NonSoft, false, true, true, true},
                          Case{BSMaterialType::NonHard, true, false, true, true}, Case{BSMaterialType::Other, false, false, true, true}}) {
        member->MaterialType = c.type;
        // Without a master there are no lists to compare with, so the soft material passes even
        // for Hard and NonSoft. The master is set again for the checks after it.
        member->Master.Reset();
        EXPECT_TRUE(member->CheckMat(soft.get())) << "without a master every surface sounds";
        member->Master = master;
        EXPECT_EQ(member->CheckMat(soft.get()), c.soft) << static_cast<int>(c.type);
        EXPECT_EQ(member->CheckMat(hard.get()), c.hard) << static_cast<int>(c.type);
        EXPECT_EQ(member->CheckMat(other.get()), c.other) << static_cast<int>(c.type);
        EXPECT_EQ(member->CheckMat(nullptr), c.none) << static_cast<int>(c.type);
    }
}

TEST_F(BumpAndScrapeSounds, SideSpeedLeavesOutThePartAlongTheImpulse) {
    // Results are squared speeds: 3² + 4² = 25. With a zero impulse there is no direction to
    // remove.
    EXPECT_FLOAT_EQ(BSBase::SideSpeedSqr(Contact({}, {3, 0, 4})), 25) << "no impulse: the full speed";
    // The impulse points along y, so the 2 m/s along y drops out and 9 + 16 = 25 remains, where
    // the full speed would give 29.
    EXPECT_FLOAT_EQ(BSBase::SideSpeedSqr(Contact({0, 10, 0}, {3, 2, 4})), 25);
    // All the motion is along the impulse, here against its direction, so nothing sideways is
    // left.
    EXPECT_FLOAT_EQ(BSBase::SideSpeedSqr(Contact({0, 10, 0}, {0, -6, 0})), 0);
}

TEST_F(BumpAndScrapeSounds, ACarsNodesShareAFewScrapeVoices) {
    SceneObject* car = SceneObject::Create("Car");
    auto* voices = car->AddComponent<ScrapeVoices>();
    const auto clip = engine::Resources::Load<engine::AudioClip>("Sounds/Scrape");
    std::vector<ScrapeSound*> nodes;
    for (int i = 0; i < 40; ++i) {
        // The nodes are given no reference to the pool; being children of the car that carries it
        // is their only link to it.
        auto* s = SceneObject::Create("Node", car->transform())->AddComponent<ScrapeSound>();
        s->Clip = clip;
        nodes.push_back(s);
    }
    const engine::Collision sliding = Contact({0, 5, 0}, {8, 0, 0});
    // The nodes ask in order, so 0, 1 and 2 get the voices and the other 37 go without.
    for (ScrapeSound* s : nodes) s->PublicOnCollisionStay(sliding);
    EXPECT_EQ(voices->made(), 3) << "40 sliding nodes, 3 sound sources";
    EXPECT_EQ(voices->borrowed(), 3);
    // Counts the real components under the car, which would expose a source that the pool's own
    // numbers leave out.
    EXPECT_EQ(car->GetComponentsInChildren<engine::AudioSource>().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(nodes[static_cast<std::size_t>(i)]->Source->isPlaying());
    EXPECT_FALSE(nodes[3]->Source) << "the fourth waits for a free voice";
    // A node that stops sliding gives its voice back; the next sliding node takes it.
    nodes[1]->PublicOnCollisionStay(Contact({0, 5, 0}, {0, -1, 0}));
    // The node must let go of the source when it gives it back, or it could later change or stop a
    // voice that another node is using.
    EXPECT_FALSE(nodes[1]->Source);
    EXPECT_EQ(voices->borrowed(), 2);
    // A waiting node gets its voice on its own next contact step.
    nodes[3]->PublicOnCollisionStay(sliding);
    ASSERT_TRUE(nodes[3]->Source);
    EXPECT_TRUE(nodes[3]->Source->isPlaying());
    // All 40 nodes leave, though only three hold a voice. A node without one must not lower the
    // count, which has to end at exactly 0.
    for (ScrapeSound* s : nodes) s->PublicOnCollisionExit(sliding);
    EXPECT_EQ(voices->borrowed(), 0);
    for (auto* source : car->GetComponentsInChildren<engine::AudioSource>()) EXPECT_FALSE(source->isPlaying());
}

TEST_F(BumpAndScrapeSounds, ASphereRollsOrScrapesAndLeavingStopsBoth) {
    SceneObject* ball = SceneObject::Create("Ball");
    auto* rb = ball->AddComponent<engine::Rigidbody>();
    // Without gravity the velocity set by hand is not changed by a fall during a frame.
    rb->SetUseGravity(false);
    auto* sound = ball->AddComponent<ScrapeOrRollSound>();
    sound->ScrapeClip = engine::Resources::Load<engine::AudioClip>("Sounds/Scrape");
    sound->RollClip = engine::Resources::Load<engine::AudioClip>("Sounds/Engine");
    Frames(1);
    // Rolling: the contact point at the bottom stands still against the ground.
    rb->SetVelocity({2, 0, 0});
    rb->SetAngularVelocity({0, 0, -4});  // radius 0.5: 2 m/s at the bottom, backwards
    // The speed at the bottom is the body's velocity plus spin × arm: (2, 0, 0) + (-2, 0, 0) = 0.
    // The same contact is used again below, so only the spin differs between rolling and scraping.
    engine::Collision rolling = Contact({0, 1, 0}, {-2, 0, 0});
    // The contact is moved from the ball's centre to its bottom. At the centre the arm is zero and
    // the spin would make no difference.
    rolling.contacts[0].point = {0, -0.5f, 0};
    sound->OnCollisionStay(rolling);
    EXPECT_TRUE(sound->IsRolling);
    EXPECT_TRUE(sound->RollSource->isPlaying());
    EXPECT_FALSE(sound->ScrapeSource);
    // Sliding without turning: it scrapes.
    rb->SetAngularVelocity({});
    // With no spin the bottom slides at 2 m/s. The roll sound has to stop as the scrape begins, so
    // the two never play together here.
    sound->OnCollisionStay(rolling);
    EXPECT_TRUE(sound->IsScraping);
    EXPECT_TRUE(sound->ScrapeSource->isPlaying());
    EXPECT_FALSE(sound->RollSource->isPlaying());
    sound->OnCollisionExit(rolling);
    EXPECT_FALSE(sound->ScrapeSource->isPlaying());
    EXPECT_FALSE(sound->RollSource->isPlaying());
}

// A car with only a body and the effects hub. The sounds, voices and particle holder that the
// cases look at come from the hub's own set-up.
class CarEffects : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        car = SceneObject::Create("Car");
        // Kinematic, so the car does not fall or get pushed away while a case runs frames.
        car->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        sparkles = car->AddComponent<Sparkles>();
    }
    SceneObject* car = nullptr;
    Sparkles* sparkles = nullptr;
};

TEST_F(CarEffects, SetUpFromTheCatalogue) {
    ASSERT_TRUE(sparkles->allContactParticles);
    EXPECT_EQ(sparkles->allContactParticles->name, "All Contact Particles");
    EXPECT_EQ(sparkles->allContactParticles->transform()->parent(), car->transform());
    BumpSoundMulti* bumps = sparkles->bumps.get();
    ASSERT_NE(bumps, nullptr);
    // Each configured bump sound must become one playable clip entry.
    ASSERT_EQ(bumps->Clips.size(), sparkles->bumpSounds.size());
    ASSERT_GE(bumps->Clips.size(), 9u) << "light, middle and heavy crash sounds";
    for (const auto& c : bumps->Clips) {
        EXPECT_TRUE(c.Clip);
        EXPECT_FLOAT_EQ(c.Volume, 0.3f);
    }
    ScrapeSound* scrape = sparkles->scrape.get();
    ASSERT_NE(scrape, nullptr);
    EXPECT_FLOAT_EQ(scrape->ClipVolume, 0.01f);
    EXPECT_FLOAT_EQ(scrape->MinSideSpeed, 5);
    EXPECT_NE(car->GetComponent<ScrapeVoices>(), nullptr);
}

TEST_F(CarEffects, LightAndHardBumpsPickDifferentSoundsAndTheHardOneIsLouder) {
    BumpSoundMulti* bumps = sparkles->bumps.get();
    // The impulse is scaled by the body's mass, so the argument is the bump size itself and the
    // case does not depend on the car's weight.
    auto play = [&](float impulsePerKg) {
        const float mass = car->GetComponent<engine::Rigidbody>()->mass();
        bumps->PublicOnCollisionEnter(Contact({0, impulsePerKg * mass, 0}, {0, 0, -5}));
        // Clip name and volume are returned together because the next play overwrites LastClip and
        // Volume.
        return std::pair(bumps->Clips[static_cast<std::size_t>(bumps->LastClip)].Clip->name(), bumps->Volume);
    };
    // Both plays go straight to the bump sound, past the hub and its quarter-second gap, which
    // could otherwise swallow the second one.
    const auto [lightClip, lightVolume] = play(0.1f);
    const auto [hardClip, hardVolume] = play(2.0f);
    EXPECT_NE(lightClip.find("Knock"), std::string::npos) << lightClip;
    EXPECT_NE(hardClip.find("Heavy"), std::string::npos) << hardClip;
    EXPECT_GT(hardVolume, lightVolume * 2);
    // 0.3 is the volume given to each clip; the small margin allows for float rounding.
    EXPECT_LE(hardVolume, 0.3f + 1e-6f);
}

TEST_F(CarEffects, SixImpactsStartFiveEmittersAndBumpsKeepAQuarterSecondApart) {
    const engine::Collision hit = Contact({0, 2000, 0}, {0, 0, -8});
    // Five hits fill the pool, and the sixth must not make it grow.
    for (int i = 0; i < 6; ++i) sparkles->OnCollEnter(hit);
    ASSERT_EQ(sparkles->contactSparkeList.size(), 5u);
    for (const auto& ps : sparkles->contactSparkeList) {
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_NEAR(ps->emission.rateOverTimeMultiplier, 400, 1e-3f);
    }
    // Slower than 1 m/s, or without points: no sparks.
    Sparkles* quiet = SceneObject::Create("Other")->AddComponent<Sparkles>();
    // A second hub is used because the first one's list is already full, while an empty list here
    // proves that nothing started.
    quiet->OnCollEnter(Contact({0, 2000, 0}, {0, 0, -0.5f}));
    // This hit is fast enough, so only the missing contact points can hold the sparks back.
    quiet->OnCollEnter(Contact({0, 2000, 0}, {0, 0, -8}, 0));
    EXPECT_TRUE(quiet->contactSparkeList.empty());

    BumpSoundMulti* bumps = sparkles->bumps.get();
    Frames(6);  // past the first cooldown
    ASSERT_TRUE(sparkles->bumpReady);
    sparkles->CallBump(hit);
    ASSERT_TRUE(bumps->Source);
    EXPECT_TRUE(bumps->Source->isPlaying());
    // The sound is stopped by hand, so if it is playing later, a later call must have started it.
    bumps->Source->Stop();
    Frames(5);  // 0.1 s
    sparkles->CallBump(hit);
    EXPECT_FALSE(bumps->Source->isPlaying()) << "0.1 s after a bump another is silent";
    // 18 frames, or 0.36 s, have now passed since the bump that sounded, which is more than the
    // 0.25 s gap.
    Frames(13);
    sparkles->CallBump(hit);
    EXPECT_TRUE(bumps->Source->isPlaying());
}

TEST_F(CarEffects, ScrapingSparksFollowThePointsAndStopWithTheContact) {
    // Seven points ask for more emitters than the pool allows, so five are made.
    sparkles->OnCollStay(Contact({0, 50, 0}, {6, 0, 0}, 7));
    ASSERT_EQ(sparkles->scratchSparkeList.size(), 5u);
    for (const auto& ps : sparkles->scratchSparkeList) {
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_TRUE(ps->emission.enabled);
        EXPECT_NEAR(ps->emission.rateOverTimeMultiplier, 600, 1e-3f);
    }
    // The slow contact has only two points, yet all five emitters are switched off; those beyond
    // the point count must not go on sparking.
    sparkles->OnCollStay(Contact({0, 50, 0}, {0.5f, 0, 0}, 2));
    for (const auto& ps : sparkles->scratchSparkeList) EXPECT_FALSE(ps->emission.enabled) << "too slow to spark";
    sparkles->OnCollExit();
    for (const auto& ps : sparkles->scratchSparkeList) EXPECT_FALSE(ps->isEmitting());
}

TEST_F(CarEffects, TheLowestQualityThrowsNoSparks) {
    // The quality is changed after the hub has been set up, so the level has to be looked up at
    // contact time. The same holds for the change to 1 below.
    GameData::GraphicQuality(0);
    sparkles->OnCollEnter(Contact({0, 2000, 0}, {0, 0, -8}));
    sparkles->OnCollStay(Contact({0, 50, 0}, {6, 0, 0}, 3));
    EXPECT_TRUE(sparkles->contactSparkeList.empty());
    EXPECT_TRUE(sparkles->scratchSparkeList.empty());
    GameData::GraphicQuality(1);
    sparkles->OnCollEnter(Contact({0, 2000, 0}, {0, 0, -8}));
    ASSERT_EQ(sparkles->contactSparkeList.size(), 5u);
    EXPECT_LE(sparkles->contactSparkeList[0]->particleBudget(), sparkles->contactSparkeList[0]->main.maxParticles / 2)
        << "the middle level allows half the particles";
}

TEST_F(CarEffects, CrashStrengthFallsWithEachContactAndRecoversWithTime) {
    const engine::Collision hit = Contact({0, 1000, 0}, {0, 0, -8});
    // Each contact takes off 0.1, so four of them bring the strength from 1 down to 0.6.
    for (int i = 0; i < 4; ++i) sparkles->OnCollisionEnter(hit);
    EXPECT_NEAR(sparkles->crashDiminishing, 0.6f, 1e-5f);
    Frames(10);  // 0.2 s
    // The strength comes back at 1 per second: 0.6 + 0.2 s = 0.8.
    EXPECT_NEAR(sparkles->crashDiminishing, 0.8f, 1e-4f);
    Frames(20);
    // Another 0.4 s would give 1.2, but the strength stops at 1.
    EXPECT_FLOAT_EQ(sparkles->crashDiminishing, 1);
}
