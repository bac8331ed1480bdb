// Objects that take damage and break, and the debris that breaks off them.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/destruction/DebrisPiece.h"
#include "packages/destruction/Destructible.h"
#include "support/EngineFixture.h"

using namespace destruction;
using engine::SceneObject;
using engine::Vector3;

namespace {
class Destruction : public EngineFixture {
protected:
    // A static crate at the origin with two debris pieces on its sides.
    Destructible* Crate() {
        // The crate gets no rigid body, which is what keeps it static. Its pieces are made before
        // the Destructible is added, with Left created before Right, the order the tests rely on
        // for their indexes.
        SceneObject* o = SceneObject::Create("Crate");
        o->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        for (float x : {-1.0f, 1.0f}) {
            SceneObject* p = SceneObject::Create(x < 0 ? "Left" : "Right", o->transform());
            p->transform()->SetLocalPosition({x, 0, 0});
            p->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
            auto* piece = p->AddComponent<DebrisPiece>();
            piece->lifetime = 2;
            // With this set, a piece's collider is off until it breaks away, so it cannot touch
            // the crate or anything near it.
            piece->collidersOffWhileAttached = true;
        }
        auto* d = o->AddComponent<Destructible>();
        d->totalHitPoints = d->currentHitPoints = 100;
        return d;
    }
};
} // namespace

TEST_F(Destruction, DamageUsesUpHitPointsAndBreaksTheDebrisOffAtZero) {
    Destructible* crate = Crate();
    int damaged = 0, destroyed = 0;
    crate->onDamaged.AddListener([&](float) { ++damaged; });
    crate->onDestroyed.AddListener([&] { ++destroyed; });
    // Collected while the pieces are still children; once broken off they have no parent and a
    // search from the crate would miss them.
    auto pieces = crate->gameObject()->GetComponentsInChildren<DebrisPiece>();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(pieces[0]->GetComponent<engine::BoxCollider>()->enabled()) << "no contacts while attached";

    crate->ApplyDamage(30);
    crate->ApplyDamage(-50);  // negative damage heals nothing and counts for nothing
    // 100 - 30 = 70: the negative call neither changes the points nor raises onDamaged, so the
    // count stays at 1.
    EXPECT_FLOAT_EQ(crate->currentHitPoints, 70);
    EXPECT_FALSE(crate->isDestroyed);
    EXPECT_EQ(damaged, 1);

    ExplosiveDamage blast;
    // 500 against the 70 points left must stop at 0, not go to -430.
    blast.damageAmount = 500;
    blast.blastForce = 2000;
    // Placed at the crate's underside, midway between the pieces, so the push has an outward part
    // for each and an upward one for both.
    blast.position = {0, -0.5f, 0};
    crate->ApplyDamage(blast);
    EXPECT_FLOAT_EQ(crate->currentHitPoints, 0);
    EXPECT_TRUE(crate->isDestroyed);
    EXPECT_EQ(destroyed, 1);
    crate->ApplyDamage(blast);  // nothing more once destroyed
    // Two events in all: the first hit of 30 and the first blast.
    EXPECT_EQ(damaged, 2);
    EXPECT_EQ(destroyed, 1);
    for (DebrisPiece* p : pieces) {
        EXPECT_TRUE(p->isBroken);
        EXPECT_EQ(p->transform()->parent(), nullptr);
        EXPECT_TRUE(p->GetComponent<engine::BoxCollider>()->enabled());
        // The pieces were built without a body, so this one was added by the break.
        ASSERT_NE(p->GetComponent<engine::Rigidbody>(), nullptr);
    }
    Frames(5);
    // Pushed away from the blast, each to its own side and up.
    EXPECT_LT(pieces[0]->transform()->position().x, -1.0f);
    EXPECT_GT(pieces[1]->transform()->position().x, 1.0f);
    EXPECT_GT(pieces[0]->GetComponent<engine::Rigidbody>()->velocity().y, 0.0f);
    // Switched off after their lifetime, the crate itself stays (no deactivateOnDestroy).
    Frames(100);
    for (DebrisPiece* p : pieces) EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_TRUE(crate->gameObject()->activeSelf());
}

TEST_F(Destruction, AFullRepairUndoesTheDestruction) {
    // A template with nothing but a name is enough to recognise the copy by.
    auto prefab = engine::Template::FromJson({{"name", "Rubble"}}, "test:Rubble");
    Destructible* crate = Crate();
    crate->deactivateOnDestroy = true;
    crate->destroyedPrefab = prefab;
    auto pieces = crate->gameObject()->GetComponentsInChildren<DebrisPiece>();
    // Damage equal to the points left already destroys. The crate goes inactive and its copy
    // appears within the call, so no frame is needed before the checks.
    crate->ApplyDamage(100);
    EXPECT_FALSE(crate->gameObject()->activeSelf());
    SceneObject* rubble = crate->destroyedCopy.get();
    ASSERT_NE(rubble, nullptr);
    EXPECT_EQ(rubble->name, "Rubble");
    Frames(3);

    // 0 + 40 = 40 of 100 points: the crate comes back at full points, not at the first point above
    // zero.
    crate->RepairDamage(40);  // part of the way: still destroyed
    EXPECT_TRUE(crate->isDestroyed);
    EXPECT_FALSE(crate->gameObject()->activeSelf());
    // Fills the points up to the total and, in the same call, brings back the crate and its
    // pieces.
    crate->Repair();
    EXPECT_FLOAT_EQ(crate->currentHitPoints, 100);
    EXPECT_FALSE(crate->isDestroyed);
    EXPECT_TRUE(crate->gameObject()->activeSelf());
    for (DebrisPiece* p : pieces) {
        EXPECT_FALSE(p->isBroken);
        EXPECT_EQ(p->transform()->parent(), crate->transform());
        // The body added by the break is removed again, and the collider goes back to its attached
        // state, off.
        EXPECT_EQ(p->GetComponent<engine::Rigidbody>(), nullptr);
        EXPECT_FALSE(p->GetComponent<engine::BoxCollider>()->enabled());
    }
    // The pieces drifted for three frames, so being back at local x 1 shows that their original
    // place was remembered.
    EXPECT_NEAR(pieces[1]->transform()->localPosition().x, 1, 1e-5f);
    // The rubble is destroyed with the next frame, not within Repair.
    Frames(1);
    EXPECT_FALSE(crate->destroyedCopy);  // the rubble went
    // Destroyable again, with its pieces.
    crate->ApplyDamage(100);
    EXPECT_TRUE(pieces[0]->isBroken);
}

TEST_F(Destruction, APieceBrokenOffOnItsOwnKeepsItsBodyAndLayer) {
    SceneObject* wall = SceneObject::Create("Wall");
    SceneObject* brick = SceneObject::Create("Brick", wall->transform());
    brick->transform()->SetLocalPosition({0, 2, 0});
    brick->AddComponent<engine::BoxCollider>();
    // The brick brings a body of its own, unlike the crate's pieces; breaking must reuse it and
    // make it movable instead of adding another.
    auto* own = brick->AddComponent<engine::Rigidbody>();
    own->SetIsKinematic(true);
    auto* piece = brick->AddComponent<DebrisPiece>();
    piece->lifetime = 0;  // stays
    piece->looseLayer = engine::LayerMask::NameToLayer("Sphere");
    // Called directly, with no Destructible above the piece. The world height is still 2 right
    // afterwards, so leaving the parent does not shift the brick.
    piece->BreakOff(100, 0, 0);
    EXPECT_EQ(brick->GetComponent<engine::Rigidbody>(), own);
    EXPECT_FALSE(own->isKinematic());
    EXPECT_EQ(brick->layer, engine::LayerMask::NameToLayer("Sphere"));
    EXPECT_NEAR(brick->transform()->position().y, 2, 1e-5f);
    piece->BreakOff(100, 0, 0);  // a second break does nothing
    // A lifetime of 0 means no time limit, so the brick is still active after 300 frames.
    Frames(300);
    EXPECT_TRUE(brick->activeSelf());
    // Reattaching undoes what the break changed: layer 0, the kinematic state and the wall as
    // parent all return.
    piece->Reattach();
    EXPECT_EQ(brick->layer, 0);
    EXPECT_EQ(brick->GetComponent<engine::Rigidbody>(), own) << "a body of its own is kept";
    EXPECT_TRUE(own->isKinematic());
    EXPECT_EQ(brick->transform()->parent(), wall->transform());
}
