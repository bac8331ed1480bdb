// Panels of kit-run cars with a strength budget: loose, torn off, repaired.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/ui/MessageObject.h"
#include "game/ui/MessagesManager.h"
#include "game/vehicle_parts/StrengthDetachablePart.h"
#include "packages/destruction/Destructible.h"
#include "support/EngineFixture.h"

using engine::ConfigurableJointMotion;
using engine::SceneObject;
using engine::Vector3;

namespace {
// A car with one hinged hood. The hood is a body of its own, held to the car by a joint alone, and
// carries a badge with hit points that shares its damage. Notices about it end up in a message
// feed, which the tests read back through Sent().
class StrengthPanels : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The HUD's message feed, with a notification template that shows text and lifetime.
        SceneObject* hud = SceneObject::Create("Hud");
        SceneObject* tmpl = SceneObject::Create("Message", hud->transform());
        // Inactive, so that it serves as the pattern for notices and is not a live notice itself.
        tmpl->SetActive(false);
        auto* message = tmpl->AddComponent<MessageObject>();
        message->messageText = SceneObject::Create("Text", tmpl->transform())->AddComponent<engine::Text>();
        feed = hud->AddComponent<MessagesManager>();
        feed->messageTemplate = tmpl;
        car = SceneObject::Create("Car");
        auto* rb = car->AddComponent<engine::Rigidbody>();
        // Kinematic, so the car neither falls nor gets dragged by the hood, and the hood's local
        // position is measured from a parent that stays put.
        rb->SetIsKinematic(true);
        panel = SceneObject::Create("Hood", car->transform());
        panel->transform()->SetLocalPosition({0, 0.5f, 1.4f});
        panel->AddComponent<engine::BoxCollider>()->SetSize({1.4f, 0.05f, 1});
        panel->AddComponent<engine::Rigidbody>()->SetMass(20);
        auto* j = panel->AddComponent<engine::ConfigurableJoint>();
        j->connectedBody = rb;
        // The hood cannot shift along any axis; what swing it has comes from the angular settings
        // below.
        j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
        j->angularXMotion = ConfigurableJointMotion::Limited;  // the hinge the template allows
        // This limit and the motion above have to be set before the part starts, since it locks
        // the hinge then and later brings these values back when the hood comes loose or is
        // repaired.
        j->lowAngularXLimit.limit = -30;
        part = panel->AddComponent<StrengthDetachablePart>();
        SceneObject* crate = SceneObject::Create("Badge", panel->transform());
        badge = crate->AddComponent<destruction::Destructible>();
        badge->totalHitPoints = badge->currentHitPoints = 200;
        part->destructibles.emplace_back(badge);
        Frames(2);  // started, and locked one step later
    }
    // Looked up on every call, because tearing the hood off removes the joint and a repair gives
    // it one again. A pointer kept from setup would dangle; null here means the hood hangs on
    // nothing.
    engine::ConfigurableJoint* Joint() const { return panel->GetComponent<engine::ConfigurableJoint>(); }

    // Every notification sent so far: its text and how long it stays (critical ones longest).
    std::vector<std::pair<std::string, float>> Sent() const {
        std::vector<std::pair<std::string, float>> out;
        auto add = [&](const engine::Ref<MessageObject>& m) {
            if (m) out.emplace_back(m->messageText->text, m->TimeToDisapear);
        };
        // A notice may sit in either list, so both are read, this one first. The tests rely on
        // that order when they take sent[1] as the later notice.
        for (const auto& m : feed->messagesObjects) add(m);
        for (const auto& m : feed->messagesQueue) add(m);
        return out;
    }
    MessagesManager* feed = nullptr;
    SceneObject* car = nullptr;
    SceneObject* panel = nullptr;
    StrengthDetachablePart* part = nullptr;
    destruction::Destructible* badge = nullptr;
};
} // namespace

TEST_F(StrengthPanels, HitsLoosenThenTearThePanelOff) {
    EXPECT_EQ(Joint()->angularXMotion, ConfigurableJointMotion::Locked) << "locked a step after the start";
    EXPECT_FLOAT_EQ(Joint()->connectedMassScale, 0);
    EXPECT_TRUE(badge->deactivateOnDestroy);

    part->OnCollision(14);  // × 5 = 70
    // The budget starts at 100, so 100 - 70 leaves 30. The badge takes the same 70, going from 200
    // to 130.
    EXPECT_FLOAT_EQ(part->strength, 30);
    EXPECT_TRUE(part->damaged);
    EXPECT_FALSE(part->broken);
    EXPECT_FLOAT_EQ(badge->currentHitPoints, 130) << "the damage is shared";
    EXPECT_EQ(Joint()->angularXMotion, ConfigurableJointMotion::Limited) << "swings as the template allowed";
    Frames(3);  // checked every frame: sent once only
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "Hood damaged");
    // The expected time comes from a default-made message, so the test follows a change of that
    // default. Three frames at fifty a second are 0.06 s, which the tolerance of 0.1 covers.
    EXPECT_NEAR(sent[0].second, MessageObject{}.damagedMsgTime, 0.1f) << "shown as a damage notice";

    // 6 × 5 = 30 uses up exactly what was left: reaching zero is enough to break the panel, it
    // need not go below.
    part->OnCollision(6);
    EXPECT_FLOAT_EQ(part->strength, 0);
    EXPECT_TRUE(part->broken);
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, "Hood destroyed");
    EXPECT_NEAR(sent[1].second, MessageObject{}.criticalMsgTime, 0.1f) << "shown as a critical notice";
    // The hood leaves the car within the call itself, while its joint is checked only after a
    // further frame.
    EXPECT_EQ(panel->transform()->parent(), nullptr);
    part->OnCollision(50);  // nothing once torn off
    // Still 130 - 30 = 100. Had the last hit of 50 counted, its 250 would have used up the badge.
    EXPECT_FLOAT_EQ(badge->currentHitPoints, 100);
    Frames(1);
    EXPECT_EQ(Joint(), nullptr);
    // With the frame above this makes 246 frames, or 4.92 s, just short of the five seconds; the
    // ten that follow bring it to 5.12 s.
    Frames(5 * 50 - 5);
    EXPECT_TRUE(panel->activeSelf());
    Frames(10);
    EXPECT_FALSE(panel->activeSelf()) << "switched off five seconds after";
}

TEST_F(StrengthPanels, RepairPutsATornOffPanelBackOnTheCarWhole) {
    // Taken while the hood still hangs on the car, because the local position has another meaning
    // once it has no parent.
    const Vector3 hung = panel->transform()->localPosition();
    // 100 × 5 is far over the budget, so a single hit takes the panel from whole to broken with no
    // loose stage in between.
    part->OnCollision(100);
    ASSERT_TRUE(part->broken);
    Frames(30);  // fallen a way
    part->OnRepair();
    EXPECT_FALSE(part->broken);
    EXPECT_FALSE(part->damaged);
    EXPECT_FLOAT_EQ(part->strength, 100);
    EXPECT_EQ(panel->transform()->parent(), car->transform());
    EXPECT_EQ(panel->transform()->localPosition(), hung);
    ASSERT_NE(Joint(), nullptr);
    EXPECT_EQ(Joint()->angularXMotion, ConfigurableJointMotion::Locked);
    EXPECT_FLOAT_EQ(Joint()->lowAngularXLimit.limit, -30) << "the joint as it was made";
    EXPECT_FLOAT_EQ(badge->currentHitPoints, 200);
    EXPECT_FALSE(badge->isDestroyed);
    // The switch-off that was pending does not hide the repaired panel, which holds and can break again.
    Frames(6 * 50);
    EXPECT_TRUE(panel->activeSelf());
    // Held by a simulated joint for six seconds, the hood may settle slightly, hence two
    // centimetres of play instead of an exact match.
    EXPECT_NEAR((panel->transform()->localPosition() - hung).magnitude(), 0, 0.02f);
    // Breaks the panel without any hit, which also shows that the repair cleared the broken state
    // fully.
    part->Disassemble();
    EXPECT_TRUE(part->broken);
}

TEST_F(StrengthPanels, RepairOfALoosePanelAndPanelsThatCannotBreak) {
    part->isBreakable = false;
    part->OnCollision(30);  // strength 0, but not breakable: only loose
    EXPECT_FALSE(part->broken);
    EXPECT_TRUE(part->damaged);
    // The hood never left the car here, so this repair has only the strength, the damaged flag and
    // the hinge lock to bring back.
    part->OnRepair();
    EXPECT_FLOAT_EQ(part->strength, 100);
    EXPECT_FALSE(part->damaged);
    EXPECT_EQ(Joint()->angularXMotion, ConfigurableJointMotion::Locked);

    engine::LogCapture log;
    // This object has no joint at all. The part names it in a warning and switches itself off
    // instead of failing later on a missing joint.
    auto* bare = SceneObject::Create("Door")->AddComponent<StrengthDetachablePart>();
    Frames(1);
    EXPECT_TRUE(log.Contains("Configurable Joint not found for Door!", engine::LogLevel::Warning));
    EXPECT_FALSE(bare->enabled());
}
