/*
 * Checks that the cinematic camera rejects views with something solid in the way, gives up after a
 * bounded number of hops, and returns the player's camera rig when it ends. The fixture builds a
 * car, a rig and a tree of three views, and the tests then stand walls between car and views. One
 * test asks Blocked directly; the other goes through StartCamera, a frame and EndCamera in that
 * order.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/modes/MissionsCinematicCamera.h"
#include "ModesFixture.h"

using engine::SceneObject;
using engine::Vector3;

// The slow-motion camera over a car at the origin, with its views and a player camera rig.
class CinematicCamera : public ModesFixture {
protected:
    void SetUp() override {
        ModesFixture::SetUp();
        car = MakeCar();
        // A solid box around the car, so a test can show that the car does not block its own
        // views.
        car->gameObject()->AddComponent<engine::BoxCollider>()->SetSize({2, 1.4f, 4});
        rig = SceneObject::Create("Rig");
        rig->AddComponent<engine::Camera>();
        rig->tag = "MainCamera";
        SceneObject* root = SceneObject::Create("Cinematic");
        SceneObject* pivot = SceneObject::Create("Pivot", root->transform());
        SceneObject* rootX = SceneObject::Create("RootX", pivot->transform());
        cinematic = root->AddComponent<MissionsCinematicCamera>();
        cinematic->pivot = pivot->transform();
        cinematic->rootX = rootX->transform();
        const Vector3 spots[] = {{8, 2, 0}, {0, 2, 8}, {-8, 2, 0}};
        for (const Vector3& p : spots) {
            SceneObject* from = SceneObject::Create("From", rootX->transform());
            from->transform()->SetLocalPosition(p);
            SceneObject* to = SceneObject::Create("To", rootX->transform());
            // Each end spot lies a fifth further out on the same line, so (8, 2, 0) pairs with
            // (9.6, 2.4, 0).
            to->transform()->SetLocalPosition(p * 1.2f);
            cinematic->cameraFrom.emplace_back(from->transform());
            cinematic->cameraTo.emplace_back(to->transform());
        }
        Frames(1);
    }
    // A pillar 6 m high and 1.5 m wide. Centred at y = 2 it reaches from -1 to 5, well above the
    // views' height of 2, so the line to the car cannot pass over it.
    SceneObject* Wall(const Vector3& at, bool trigger = false) {
        SceneObject* w = SceneObject::Create("Wall");
        w->transform()->SetPosition(at);
        auto* box = w->AddComponent<engine::BoxCollider>();
        box->SetSize({1.5f, 6, 1.5f});
        box->SetIsTrigger(trigger);
        return w;
    }

    vehicle::VehicleController* car = nullptr;
    SceneObject* rig = nullptr;
    MissionsCinematicCamera* cinematic = nullptr;
};

TEST_F(CinematicCamera, AViewIsBlockedOnlyBySolidThingsThatAreNotTheCar) {
    // Set by hand because this test calls Blocked without StartCamera.
    cinematic->theCar = car;
    EXPECT_FALSE(cinematic->Blocked({8, 2, 0})) << "nothing between (the car's own collider does not count)";
    Wall({6, 2, 0});
    EXPECT_TRUE(cinematic->Blocked({8, 2, 0}));
    Wall({0, 2, 6}, true);
    EXPECT_FALSE(cinematic->Blocked({0, 2, 8})) << "a trigger does not block";
}

TEST_F(CinematicCamera, WhenEveryViewIsBlockedTheHopStopsAfterFourTries) {
    // One wall per view, each centred 1 m short of its spot.
    for (const Vector3& p : {Vector3(7, 2, 0), Vector3(0, 2, 7), Vector3(-7, 2, 0)}) Wall(p);
    cinematic->StartCamera();
    ASSERT_TRUE(cinematic->isOn);
    EXPECT_EQ(rig->transform()->parent(), cinematic->rootX.get()) << "the rig hangs under the views";
    Frames(1);  // the rig at view 0 is blocked: one hop, then four more tries, all blocked
    // The view goes 0, then 1 on the hop, then 2, 0, 1, 2 on the four tries: 5 % 3 = 2. Without a
    // limit the search would never end here.
    EXPECT_EQ(cinematic->currentView, (0 + 1 + 4) % 3);
    cinematic->EndCamera();
    EXPECT_FALSE(cinematic->isOn);
    EXPECT_EQ(rig->transform()->parent(), nullptr) << "the rig goes back where it hung";
}
