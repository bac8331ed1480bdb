// Windows that crack and shatter on the car's own glass copy, and wheels that tear off.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/vehicle_parts/DetachableWheel.h"
#include "game/vehicle_parts/DetachableWindow.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/WheelController.h"
#include "support/EngineFixture.h"

using engine::SceneObject;
using engine::Vector3;

namespace {
class Glass : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        glass = std::make_shared<engine::Material>("Crumple/Glass");
        // 4410 samples at 44100 a second last 0.1 s, short enough for a test to outlast the sound
        // within a few frames.
        glassClip = engine::AudioClip::Create("Glass", std::vector<float>(4410, 0.1f), 1, 44100);
    }
    // A car with a window watching `n` nodes, built switched off and woken.
    DetachableWindow* Car(int n, bool shower = true) {
        SceneObject* car = SceneObject::Create("Car");
        // Inactive while it is put together, so the window wakes with its renderer, slot, nodes
        // and shower already assigned.
        car->SetActive(false);
        car->AddComponent<Sparkles>()->glassSound = glassClip;
        auto* r = car->AddComponent<engine::MeshRenderer>();
        // Slot 1 holds the shared glass, matching materialIndex below. Every car built by one test
        // starts from this same material, which is what lets the tests tell a private copy from
        // the original.
        r->SetSharedMaterials({std::make_shared<engine::Material>("Crumple/Lit"), glass});
        SceneObject* container = SceneObject::Create("spheresContainer", car->transform());
        SceneObject* o = SceneObject::Create("Windscreen", car->transform());
        auto* w = o->AddComponent<DetachableWindow>();
        w->myCar = r;
        w->materialIndex = 1;
        for (int i = 0; i < n; ++i) {
            SceneObject* node = SceneObject::Create("N" + std::to_string(i), container->transform());
            // Nodes stand 0.3 apart along x, at 0, 0.3, 0.6 and so on, while Push moves them along
            // z, so each distance from rest is exactly the amount pushed.
            node->transform()->SetLocalPosition({0.3f * static_cast<float>(i), 0.8f, 0.5f});
            w->mySpheres.emplace_back(node->AddComponent<PostProcessJpint>());
        }
        if (shower) {
            SceneObject* s = SceneObject::Create("GlassShower", o->transform());
            s->SetActive(false);
            w->shatterEffect = s;
        }
        car->SetActive(true);
        Frames(2);  // the glass copy is made a frame after the start
        return w;
    }
    static void Push(DetachableWindow* w, int node, float d) {
        // Measured from the recorded rest position, not from where the node is now, so pushes do
        // not add up: 0.08 followed by 0.15 leaves the node 0.15 in, and 0 puts it back. The
        // window must have filled initialLocPoses first, which the frames run in Car allow for.
        w->mySpheres[static_cast<std::size_t>(node)]->transform()->SetLocalPosition(w->initialLocPoses[static_cast<std::size_t>(node)] + Vector3(0, 0, -d));
    }
    std::shared_ptr<engine::Material> glass;
    std::shared_ptr<engine::AudioClip> glassClip;
};
} // namespace

TEST_F(Glass, CracksThenShattersWithAShowerAndASoundOnItsOwnCopy) {
    DetachableWindow* w = Car(3);
    DetachableWindow* other = Car(3);
    ASSERT_TRUE(w->current);
    EXPECT_NE(w->current, glass);
    EXPECT_NE(w->current, other->current) << "each car has its own glass";
    EXPECT_EQ(w->myCar->sharedMaterials()[1], w->current);
    EXPECT_EQ(w->current->GetInt("_CrackedGlass"), 0);

    // The pushes bracket both limits. 0.08 leaves the glass whole, 0.15 cracks it without breaking
    // it, and 0.35 shatters it, so cracking starts between 0.08 and 0.15 and shattering between
    // 0.15 and 0.35.
    Push(w, 1, 0.08f);
    Frames(3);
    EXPECT_FALSE(w->isCracked);
    Push(w, 1, 0.15f);
    Frames(1);
    EXPECT_TRUE(w->isCracked);
    EXPECT_FALSE(w->isCrashed);
    EXPECT_EQ(w->current->GetInt("_CrackedGlass"), 1);
    EXPECT_EQ(w->current->GetInt("_BrokenGlass"), 0);

    // Taken before the break, so the checks below do not depend on what the window's own field
    // holds afterwards.
    SceneObject* shower = w->shatterEffect.get();
    Push(w, 1, 0.35f);
    Frames(1);
    EXPECT_TRUE(w->isCrashed);
    EXPECT_EQ(w->current->GetInt("_BrokenGlass"), 1);
    EXPECT_TRUE(shower->activeSelf());
    EXPECT_EQ(shower->transform()->parent(), nullptr) << "left behind where it shattered";
    // The sound is looked up by object name among the window's children, so renaming that object
    // in the window code breaks this test.
    engine::Transform* soundObject = w->transform()->Find("Explosion AudioSource");
    ASSERT_NE(soundObject, nullptr);
    auto* sound = soundObject->gameObject()->GetComponent<engine::AudioSource>();
    EXPECT_EQ(sound->clip, glassClip);
    EXPECT_FLOAT_EQ(sound->volume, 0.1f);
    EXPECT_FLOAT_EQ(sound->maxDistance, 25);
    EXPECT_EQ(sound->rolloffMode, engine::AudioSource::RolloffMode::Linear);
    EXPECT_FALSE(sound->loop);
    EXPECT_TRUE(sound->isPlaying());

    // A second push does nothing more; the sound goes once played.
    Push(w, 1, 0.0f);
    Frames(1);
    Push(w, 1, 0.4f);
    Frames(10);
    // No children left means two things at once: the shower is no longer attached, and the sound
    // object has been removed after its 0.1 s clip.
    EXPECT_EQ(w->transform()->childCount(), 0);
    EXPECT_EQ(w->current->GetInt("_CrackedGlass"), 1);
    // The other car and the template's glass never changed.
    EXPECT_EQ(other->current->GetInt("_BrokenGlass"), 0);
    EXPECT_EQ(glass->GetInt("_BrokenGlass"), 0);
    EXPECT_FALSE(other->isCracked);
}

TEST_F(Glass, TheFarthestPushedNodeDecides) {
    // Nodes 0 and 1 pushed 0.2 and 0.5 in the same step: node 1 is past the shatter distance.
    DetachableWindow* w = Car(2);
    // Node 0 alone would merely crack the glass. Stopping at the first node past the crack
    // distance would miss node 1, so every node has to be looked at before the stage is chosen.
    Push(w, 0, 0.2f);
    Push(w, 1, 0.5f);
    Frames(1);
    EXPECT_TRUE(w->isCrashed);
    // A window cracked by its first node still shatters when a later node goes far in.
    DetachableWindow* v = Car(3);
    // Here the two stages come in separate steps and from different nodes, so being cracked
    // already must not end the watch on the others.
    Push(v, 0, 0.15f);
    Frames(2);
    ASSERT_TRUE(v->isCracked);
    Push(v, 2, 0.4f);
    Frames(1);
    EXPECT_TRUE(v->isCrashed);
}

TEST_F(Glass, WithoutShowerOrMaterialAndOnFarTrafficCars) {
    DetachableWindow* w = Car(1, false);
    // Car has already made a copy from slot 1. The list is then cut to one material and InitMat
    // run by hand, which must leave current empty instead of keeping the earlier copy.
    w->myCar->SetSharedMaterials({std::make_shared<engine::Material>("Crumple/Lit")});
    w->materialIndex = 4;  // no such slot: the car keeps the shared material, nothing is marked
    w->InitMat();
    EXPECT_FALSE(w->current);
    Push(w, 0, 0.5f);
    Frames(1);
    // The break is still recorded with no material to mark, so isCrashed does not depend on
    // current.
    EXPECT_TRUE(w->isCrashed);
    EXPECT_EQ(w->transform()->childCount(), 0) << "no shower, no sound";

    DetachableWindow* far = Car(1);
    auto* traffic = far->gameObject()->AddComponent<traffic::TrafficVehicle>();
    // The window started inside Car, before this traffic component existed, hence the second call
    // by hand.
    far->Start();  // looks the traffic vehicle up again
    traffic->isPlayerFar = true;
    Push(far, 0, 0.5f);
    Frames(3);
    EXPECT_FALSE(far->isCrashed);
    // The node has stayed 0.5 in all along. Being far puts the check off without losing the dent,
    // so the window breaks on the first frame after the player is near.
    traffic->isPlayerFar = false;
    Frames(1);
    EXPECT_TRUE(far->isCrashed);
}

namespace {
class Wheels : public EngineFixture {
protected:
    struct Rig {
        SceneObject* pivot;
        vehicle::WheelController* wheel;
        DetachableWheel* part;
        SceneObject* tyre;
        SceneObject* still;
    };
    Rig Make(bool withStill = true, bool traffic = false) {
        SceneObject* car = SceneObject::Create("Car");
        if (traffic) car->AddComponent<traffic::TrafficVehicle>();
        // Value-initialised, so still is null, not garbage, when no hub is asked for.
        Rig r{};
        r.pivot = SceneObject::Create("WheelFL_Pivot", car->transform());
        // Push moves this pivot, the wheel's parent. The wheel, its tyre and its hub ride along
        // without changing their own local positions.
        r.pivot->transform()->SetLocalPosition({-0.7f, -0.2f, 1.2f});
        SceneObject* w = SceneObject::Create("WheelFL", r.pivot->transform());
        r.tyre = SceneObject::Create("Visual", w->transform());
        SceneObject* col = SceneObject::Create("TyreCollider", r.tyre->transform());
        col->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        // Off while the wheel is attached. Tearing it off has to switch this collider on so that
        // the loose tyre can touch things.
        col->SetActive(false);
        r.wheel = w->AddComponent<vehicle::WheelController>();
        r.wheel->visual = r.tyre;
        if (withStill) {
            r.still = SceneObject::Create("Hub", w->transform());
            r.wheel->nonRotatingVisual = r.still;
        }
        r.part = w->AddComponent<DetachableWheel>();
        r.part->col = col;
        // One frame for the part to record the pivot's rest position, which the distance is
        // measured from.
        Frames(1);
        return r;
    }
    // An absolute offset along y from the same rest position that Make sets. Repeating the call
    // holds the pivot there and does not move it further, and the two vectors must be kept equal.
    static void Push(const Rig& r, float d) { r.pivot->transform()->SetLocalPosition(Vector3(-0.7f, -0.2f, 1.2f) + Vector3(0, d, 0)); }
};
} // namespace

TEST_F(Wheels, ThreeStepsPastTheDistanceTearTheWheelOff) {
    Rig r = Make();
    EXPECT_EQ(r.part->cachedPos, Vector3(-0.7f, -0.2f, 1.2f));
    for (int i = 0; i < 2; ++i) {
        Push(r, 0.5f);
        Frames(1);
    }
    Push(r, 0);
    Frames(1);
    EXPECT_FALSE(r.part->detached) << "two steps and back: stays on";
    // Three steps in a row at 0.5 this time, each with its own frame, since the steps spent past
    // the distance are what count.
    for (int i = 0; i < 3; ++i) {
        Push(r, 0.5f);
        Frames(1);
    }
    ASSERT_TRUE(r.part->detached);
    EXPECT_EQ(r.part->visual.get(), r.tyre);
    EXPECT_NE(r.wheel->visual.get(), r.tyre);
    EXPECT_EQ(r.wheel->visual->transform()->parent(), r.wheel->transform()) << "a new empty visual";
    EXPECT_FLOAT_EQ(r.wheel->damage, 1);
    EXPECT_FALSE(r.wheel->motionVectors);
    EXPECT_FALSE(r.wheel->enabled());
    EXPECT_FALSE(r.still->activeSelf());
    EXPECT_EQ(r.still->transform()->localScale(), Vector3(0, 0, 0));
    // The tyre and its collider are separate objects, and a layer set on a parent is not passed on
    // to its children by itself, so both are checked.
    const int sphere = engine::LayerMask::NameToLayer("Sphere");
    EXPECT_EQ(r.tyre->layer, sphere);
    EXPECT_EQ(r.part->col->layer, sphere);
    EXPECT_TRUE(r.part->col->activeSelf());
    EXPECT_EQ(r.tyre->transform()->parent(), nullptr);
    auto* rb = r.tyre->GetComponent<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 35);
    // At 50 steps a second, 20 frames are 0.4 s. Free fall at ordinary gravity covers about 0.78 m
    // in that time, so 0.3 leaves a wide margin.
    const float y0 = r.tyre->transform()->position().y;
    Frames(20);
    EXPECT_LT(r.tyre->transform()->position().y, y0 - 0.3f) << "the tyre falls free";
    // With the 20 frames above this makes 145, or 2.9 s, and the tyre must still be there. The
    // last 5 bring it to 150, exactly 3 s.
    Frames(3 * 50 - 25);
    EXPECT_TRUE(r.tyre->activeSelf());
    Frames(5);
    EXPECT_FALSE(r.tyre->activeSelf()) << "hidden three seconds after";
}

TEST_F(Wheels, MissingHubIsReportedAndTrafficCarsAreKilled) {
    // Opened before the wheel is built so that it catches whatever is logged from then on.
    engine::LogCapture log;
    Rig r = Make(false, true);
    // Called directly, without pushing the pivot or waiting for steps. With no hub the error is
    // logged, yet the wheel must still come off completely, as the checks below require.
    r.part->DetachMe();
    r.part->DetachMe();  // once only
    EXPECT_TRUE(log.Contains("Please set nonrotating visuals!", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("kill car", engine::LogLevel::Error));
    EXPECT_TRUE(r.part->detached);
    EXPECT_FALSE(r.wheel->enabled());
    EXPECT_EQ(r.tyre->transform()->parent(), nullptr);
}
