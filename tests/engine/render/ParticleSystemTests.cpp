/*
 * Drives particle systems through fixed time steps and checks how many particles live, where they
 * are, how much list room they need and what mesh they become. A test takes a system from Make,
 * sets its modules, then starts it with Play or drops particles in directly with Emit. Frames
 * advances the engine, so births, deaths and movement show only after it has run. The quality
 * level is shared static state that scales the particle budget, so the fixture fixes it before a
 * test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
class ParticleSystemTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Level 3 leaves maxParticles uncut, which the expected counts rely on; at level 0 a limit
        // of 100 shrinks to 25.
        QualitySettings::SetQualityLevel(3);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        QualitySettings::ResetToDefault();
    }
    // The scene object owns the component, so callers only borrow the pointer. With play false the
    // system comes back stopped and empty, and a test can set its modules before the first
    // particle is born.
    ParticleSystem* Make(bool play = true) {
        SceneObject* o = SceneObject::Create("Fx");
        auto* ps = o->AddComponent<ParticleSystem>();
        // A fixed seed makes values drawn from ranges repeat from run to run.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 3;
        ps->main.playOnAwake = play;
        // Playing starts when the component is enabled, which AddComponent just did.
        if (!play) ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        return ps;
    }
};
} // namespace

TEST_F(ParticleSystemTest, RateEmitsOverTimeAndParticlesDieAfterTheirLifetime) {
    ParticleSystem* ps = Make(false);
    ps->main.startLifetime = {0.5f, 0.5f};
    // 20 per second at 0.05 s a frame is one birth per frame; the tolerance of 1 allows for a
    // birth or death falling on a frame edge.
    ps->emission.rateOverTime = {20, 20};
    ps->Play();
    Frames(10, 0.05);  // 0.5 s: 10 born, the first ones just reached their lifetime
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    Frames(10, 0.05);
    EXPECT_NEAR(ps->particleCount(), 10, 1) << "births and deaths balance";
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // 0.6 s outlasts the 0.5 s lifetime, so even the particle born just before Stop is gone. Stop
    // ends isPlaying at once but lets living particles finish.
    Frames(12, 0.05);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, BurstsFireOncePerCycleAndNonLoopingSystemsFinish) {
    ParticleSystem* ps = Make(false);
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = {0.3f, 0.3f};
    ps->emission.rateOverTime = {0, 0};
    // The second burst gives 3 particles at 0.5 s and 3 more 0.1 s later. With lives of 0.3 s, 3 +
    // 3 = 6 remain at 0.62 s. By 1.04 s those are dead too and only the 2 born at 0.95 s are left.
    ps->emission.bursts = {ParticleBurst{0.0f, 5, 1, 0.01f, 1}, ParticleBurst{0.5f, 3, 2, 0.1f, 1},
                           ParticleBurst{0.95f, 2, 1, 0.01f, 1}};
    ps->Play();
    Frames(1, 0.02);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(30, 0.02);  // t = 0.62: both repetitions of the second burst fired, the first burst died
    EXPECT_EQ(ps->particleCount(), 6);
    Frames(21, 0.02);  // t = 1.04, past the end of the cycle; the last burst still lives
    EXPECT_EQ(ps->particleCount(), 2);
    EXPECT_TRUE(ps->isPlaying()) << "a finished system plays until its particles are gone";
    EXPECT_FALSE(ps->isEmitting());
    // Reaches 1.34 s, past 1.25 s when the last burst dies; only then does isPlaying turn false.
    Frames(15, 0.02);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, EmissionSwitchAndMultiplierControlTheRate) {
    ParticleSystem* ps = Make();
    // Lives of 10 s outlast the 2 s of this test, so the count equals the births.
    ps->main.startLifetime = {10, 10};
    ps->emission.rateOverTime = {10, 10};
    ps->emission.enabled = false;
    Frames(10, 0.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    ps->emission.enabled = true;
    ps->emission.rateOverTimeMultiplier = 3;
    // 10 per second × 3 for 1 s gives 30. The second spent switched off is not made up for, or
    // there would be more.
    Frames(10, 0.1);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
}

TEST_F(ParticleSystemTest, GravityAndWorldSpaceLeaveParticlesBehindTheMovingSystem) {
    ParticleSystem* ps = Make(false);
    ps->main.startSpeed = {0, 0};
    ps->main.startLifetime = {5, 5};
    ps->main.gravityModifier = 1;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->shape.enabled = false;
    // Emit works on a stopped system, and the particle is still simulated in the frames that
    // follow.
    ps->Emit(1);
    ps->transform()->SetPosition({10, 0, 0});
    Frames(10, 0.1);  // 1 s of falling
    ASSERT_EQ(ps->particleCount(), 1);
    const Vector3 p = ps->WorldPosition(ps->particles()[0]);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f) << "stays where it was born";
    // Stepping at 0.1 s misses the exact 4.905 m by about 0.49 m, whichever of speed or position
    // is updated first, hence the wide tolerance.
    EXPECT_NEAR(p.y, -0.5f * 9.81f, 0.6f);

    ParticleSystem* local = Make(false);
    local->main.startSpeed = {0, 0};
    local->shape.enabled = false;
    local->Emit(1);
    // No frame runs here: a local particle's world position follows the transform as soon as it is
    // asked for.
    local->transform()->SetPosition({0, 0, 7});
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), Vector3(0, 0, 7)) << "local particles follow";
}

TEST_F(ParticleSystemTest, QualityBudgetCapsLiveParticles) {
    ParticleSystem* ps = Make(false);
    ps->main.maxParticles = 100;
    ps->Emit(500);
    EXPECT_EQ(ps->particleCount(), 100);
    // Empties the system so the second Emit is measured against the new budget alone.
    ps->Clear();
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(ps->particleBudget(), 25);
    ps->Emit(500);
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST_F(ParticleSystemTest, RoomMadeOnceHoldsEveryParticleTheSystemsOwnEmissionKeepsAlive) {
    struct Case {
        const char* what;
        int maxParticles;
        bool loop;
        float duration, lifeMin, lifeMax, rate;
        std::vector<ParticleBurst> bursts;
        // Most particles alive at once plus one, held to the budget: 150 per second × 2 s + 1 =
        // 301. Lives of 1.6 s over 0.5 s cycles overlap four bursts, 4 × 100 + 1 = 401. 500 × 2 s
        // would pass 1000, so the budget of 200 wins.
        int room;
    };
    const Case cases[] = {
        {"small system: its whole budget", 90, true, 1, 1.6f, 2.6f, 28, {}, 90},
        {"one burst of glass", 1000, false, 1, 0.8f, 1.6f, 0, {ParticleBurst{0, 60, 1, 0.01f, 1}}, 64},
        {"a burst per cycle, lives spanning four cycles", 1000, true, 0.5f, 1.6f, 1.6f, 0, {ParticleBurst{0, 100, 1, 0.01f, 1}}, 401},
        {"a steady rate", 1000, true, 1, 1, 2, 150, {}, 301},
        {"a rate larger than the budget", 200, true, 1, 2, 2, 500, {}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make(false);
        ps->main.maxParticles = c.maxParticles;
        ps->main.loop = c.loop;
        ps->main.duration = c.duration;
        ps->main.startLifetime = {c.lifeMin, c.lifeMax};
        ps->emission.rateOverTime = {c.rate, c.rate};
        ps->emission.bursts = c.bursts;
        EXPECT_EQ(ps->workingRoom(), c.room);
        ps->ReserveRoom();
        // A vector may reserve more than asked, so the real capacity is kept for the comparison
        // after the run.
        const std::size_t room = ps->particles().capacity();
        EXPECT_GE(room, static_cast<std::size_t>(c.room));
        ps->Play();
        int most = 0;
        // 5 s covers the longest life, 2.6 s, and several cycles, so the count reaches its peak.
        for (int i = 0; i < 250; ++i) {
            Frames(1, 0.02);
            ps->BuildBillboards({0, 0, -10}, Quaternion::identity());
            most = std::max(most, ps->particleCount());
        }
        // Guards against a case that emits nothing and would meet the upper limit trivially.
        EXPECT_GT(most, 0);
        EXPECT_LE(most, c.room);
        EXPECT_EQ(ps->particles().capacity(), room) << "the list never grew";
        SceneObject::DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, OverLifetimeModulesShapeTheBillboards) {
    ParticleSystem* ps = Make(false);
    ps->main.startSpeed = {0, 0};
    ps->main.startLifetime = {1, 1};
    ps->main.startSize = {2, 2};
    ps->shape.enabled = false;
    ps->sizeOverLifetime.enabled = true;
    // Keys pair a fraction of the lifetime with a factor: at 0.5 the factor is 0.5, and the start
    // size of 2 becomes 1.
    ps->sizeOverLifetime.size.keys = {{0, 1}, {1, 0}};
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color.keys = {{0, Color(1, 1, 1, 1)}, {1, Color(1, 0, 0, 0)}};
    ps->Emit(1);
    Frames(5, 0.1);  // half its life: size 1, colour (1, 0.5, 0.5, 0.5)
    const Mesh* m = ps->BuildBillboards({0, 0, -10}, Quaternion::identity());
    ASSERT_EQ(m->vertexCount(), 4);
    // The camera looks straight along z, so the billboard lies in the xy plane and opposite
    // corners differ in x by its full size.
    EXPECT_NEAR(m->vertices()[2].x - m->vertices()[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(m->colors()[0].g, 0.5f, 1e-4f);
    EXPECT_NEAR(m->colors()[0].a, 0.5f, 1e-4f);
    EXPECT_EQ(m->triangleCount(), 2);
}
