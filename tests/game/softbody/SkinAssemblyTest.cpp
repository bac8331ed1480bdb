// The skin assembly: markers, one skin point per bone, bone followers and hood chains, the two
// per-car drivers, rigid locks, cut-loose bones, wheels on their nodes, the small helpers.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "game/softbody/AttachToYellowOnDisable.h"
#include "game/softbody/FollowParticle.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/FollowTargetJointContainer.h"
#include "game/softbody/FollowWheel.h"
#include "game/softbody/IKChainContainer.h"
#include "game/softbody/NewSystem.h"
#include "game/softbody/OrangeContainer.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/SetNewSystemGlobaly.h"
#include "game/softbody/StrongAttachTo.h"
#include "game/softbody/TMPRenameChildren.h"
#include "game/softbody/YellowSphere.h"
#include "game/state/SessionData.h"
#include "packages/ik/FabrikChain.h"
#include "packages/vehicle/WheelController.h"
#include "ExpectNear.h"
#include "SoftbodyTestCar.h"

using namespace engine;

namespace {
std::vector<Vector3> Grid() {
    std::vector<Vector3> out;
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 3; ++z) out.push_back({x ? 0.7f : -0.7f, 0.6f, -1.0f + static_cast<float>(z)});
    return out;
}

// A chain of bones under `parent`, 0.3 apart along z; the chain sits on the last one.
std::vector<Transform*> Bones(Transform* parent, const std::vector<std::string>& names, const Vector3& start) {
    std::vector<Transform*> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SceneObject* b = SceneObject::Create(names[i], parent);
        // Positions are local, so just the first bone uses the start point and each later one sits
        // 0.3 beyond its parent.
        b->transform()->SetLocalPosition(i == 0 ? start : Vector3(0, 0, 0.3f));
        out.push_back(b->transform());
        parent = b->transform();
    }
    auto* chain = out.back()->gameObject()->AddComponent<ik::FabrikChain>();
    // The length counts links, one fewer than the bones, so the chain reaches from the last bone
    // back to the first.
    chain->chainLength = static_cast<int>(names.size()) - 1;
    // Chains start switched off, so a test that finds one running knows that the assembly did it.
    chain->SetEnabled(false);
    return out;
}
} // namespace

class SkinAssembly : public SoftbodyFixture {
protected:
    // A car with six kinematic nodes, a bone tree "Skeleton" and the assembly on its body.
    TestCar MakeCar(const std::function<void(TestCar&, Transform* skeleton)>& bones, bool withSkin = true) {
        // The bones are built before the assembly component is added, and all of it before the car
        // wakes. The assembly itself runs in the first frame, so tests call Frames before they
        // look at the skin.
        return MakeTestCar(Grid(), {}, {.kinematicNodes = true, .beforeWake = [&](TestCar& car) {
                                            Transform* skeleton = SceneObject::Create("Skeleton", car.body->transform())->transform();
                                            bones(car, skeleton);
                                            if (!withSkin) return;
                                            auto* skin = car.body->AddComponent<SetNewSystemGlobaly>();
                                            skin->orangeTemplate = Resources::Load<Template>("CarParts/SkinPoint");
                                            // Skin points are created under the nodes' container,
                                            // so points and nodes share one local space and a
                                            // node's move can be added to a point directly.
                                            skin->rootForOrange = car.container->transform();
                                        }});
    }
    // Gives null for a bone without a follower, which several tests check for.
    static FollowTargetJoint* Follower(Transform* bone) { return bone->gameObject()->GetComponent<FollowTargetJoint>(); }
};

TEST_F(SkinAssembly, OneSkinPointPerBoneWithAFollower) {
    std::vector<Transform*> bones;
    TestCar car = MakeCar([&](TestCar&, Transform* s) { bones = Bones(s, {"Root", "Mid", "Tip"}, {0, 0.2f, -0.3f}); });
    Frames(1);

    for (PostProcessJpint* node : car.nodes) EXPECT_NE(node->GetComponent<YellowSphere>(), nullptr);
    auto* markers = car.body->GetComponent<NewSystem>();
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->yellowSpheres.size(), car.nodes.size());

    auto* registry = car.container->GetComponent<OrangeContainer>();
    ASSERT_NE(registry, nullptr);
    // The size must be right before the loop indexes the list.
    ASSERT_EQ(registry->spheres.size(), 3u);
    // The points are listed from the tip to the root, because a chain is walked from its last bone
    // up through the parents. The bones list runs the other way, hence the index 2 - i below.
    const char* names[] = {"newtarget_Tip", "newtarget_Mid", "newtarget_Root"};
    for (int i = 0; i < 3; ++i) {
        OrangeSphere* point = registry->spheres[static_cast<std::size_t>(i)].get();
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->gameObject()->name, names[i]);
        EXPECT_EQ(point->transform()->parent(), car.container->transform());
        EXPECT_EQ(point->theSolver.get(), car.solver);
        EXPECT_EQ(point->newSystem.get(), markers);
        EXPECT_EQ(point->awakePos, point->transform()->localPosition());
        Transform* bone = bones[static_cast<std::size_t>(2 - i)];
        // A point is created exactly at its bone, so the follower has no gap to close at first and
        // the skin does not jump.
        ExpectNear(point->transform()->position(), bone->position());
        ASSERT_NE(Follower(bone), nullptr);
        EXPECT_EQ(Follower(bone)->target.get(), point->transform());
    }
    // Only hood chains keep their IK; both per-car drivers are there.
    EXPECT_EQ(bones[2]->gameObject()->GetComponent<ik::FabrikChain>(), nullptr);
    EXPECT_NE(car.body->GetComponent<FollowTargetJointContainer>(), nullptr);
    EXPECT_NE(car.body->GetComponent<IKChainContainer>(), nullptr);
    EXPECT_EQ(car.body->GetComponent<FollowTargetJointContainer>()->followTargetJoints.size(), 3u);
}

TEST_F(SkinAssembly, HoodChainsAimTheirIKAtTheEndBonesSkinPoint) {
    std::vector<Transform*> bones;
    TestCar car = MakeCar([&](TestCar&, Transform* s) { bones = Bones(s, {"HoodTop", "Hood1", "HoodEnd"}, {0, 0.3f, 0.4f}); });
    Frames(2);
    auto* chain = bones[2]->gameObject()->GetComponent<ik::FabrikChain>();
    ASSERT_NE(chain, nullptr);
    // Bones had left the chain off; the assembly switches it on once it has a target.
    EXPECT_TRUE(chain->enabled());
    ASSERT_NE(chain->target.get(), nullptr);
    EXPECT_EQ(chain->target->gameObject()->name, "newtarget_HoodEnd");
    // The chain places the end bone, so a follower there would compete with it for the same
    // transform.
    EXPECT_EQ(Follower(bones[2]), nullptr);
    ASSERT_NE(Follower(bones[1]), nullptr);
    EXPECT_TRUE(Follower(bones[1])->enabled());  // holds "1": keeps its follower
    ASSERT_NE(Follower(bones[0]), nullptr);
    // The top bone does get a follower, but it is switched off, so just the chain acts on that
    // bone.
    EXPECT_FALSE(Follower(bones[0])->enabled());
    EXPECT_EQ(car.body->GetComponent<IKChainContainer>()->ikChains.size(), 1u);

    // The hood's skin point pushed in: the chain brings the end bone there after the frame.
    chain->target->SetLocalPosition(chain->target->localPosition() + Vector3(0, -0.05f, -0.1f));
    Frames(1);
    // The solver approaches its target in repeated passes, so 2 mm are allowed here.
    ExpectNear(bones[2]->position(), chain->target->position(), 2e-3f);
}

TEST_F(SkinAssembly, NoSkinInTheMainMenu) {
    // The session object has to exist before the car's first frame, when the assembly decides
    // whether to build a skin.
    SceneObject::Create("Session")->AddComponent<SessionData>();  // starts in the menu
    std::vector<Transform*> bones;
    TestCar car = MakeCar([&](TestCar&, Transform* s) { bones = Bones(s, {"Root", "Tip"}, {0, 0, 0}); });
    Frames(2);
    EXPECT_EQ(car.nodes[0]->GetComponent<YellowSphere>(), nullptr);
    EXPECT_EQ(car.container->GetComponent<OrangeContainer>(), nullptr);
    EXPECT_EQ(Follower(bones[1]), nullptr);
    // On a car with a skin this chain would have been removed, since it is no hood. Finding it
    // here shows that the assembly left the bones untouched.
    EXPECT_NE(bones[1]->gameObject()->GetComponent<ik::FabrikChain>(), nullptr);
    EXPECT_EQ(bones[1]->localPosition(), Vector3(0, 0, 0.3f));
}

TEST_F(SkinAssembly, ASettledCarsDriversRestUntilItsSolverWakes) {
    std::vector<Transform*> bones, hood;
    // One plain chain and one hood chain, because the two drivers rest by different rules.
    TestCar car = MakeCar([&](TestCar&, Transform* s) {
        bones = Bones(s, {"Root", "Tip"}, {0, 0.2f, -0.3f});
        hood = Bones(s, {"HoodTop", "Hood1", "HoodEnd"}, {0, 0.3f, 0.4f});
    });
    Frames(80);  // the solver has slept for more than a second
    // The settling phase outlasts the solver's own sleep, and followers keep working during it.
    // The checks below mean nothing until it is over.
    ASSERT_FALSE(car.solver->SkinSettling());
    Transform* point = Follower(bones[1])->target.get();
    auto* chain = hood[2]->gameObject()->GetComponent<ik::FabrikChain>();
    // Skin points moved by hand while the car rests: nobody follows.
    point->SetLocalPosition(point->localPosition() + Vector3(0, 0.3f, 0));
    const Vector3 tip = bones[1]->position();
    Frames(5);
    // Compared exactly, because a resting driver must not write to the bone at all.
    EXPECT_EQ(bones[1]->position(), tip);
    // A chain whose target moved is still solved.
    chain->target->SetLocalPosition(chain->target->localPosition() + Vector3(0, -0.05f, -0.1f));
    Frames(1);
    ExpectNear(hood[2]->position(), chain->target->position(), 2e-3f);
    // Awake again: the bone follows.
    car.solver->WakeMeUp();
    // A gap of 0.3 that shrinks by a tenth per step falls below 0.05 after 18 steps, so 40 frames
    // leave plenty of room.
    Frames(40);
    EXPECT_LT(Vector3::Distance(bones[1]->position(), point->position()), 0.05f);

    // A switched-off chain leaves the driver's list.
    auto* driver = car.body->GetComponent<IKChainContainer>();
    chain->SetEnabled(false);
    // The driver drops the chain on its next pass, not at the moment the chain is switched off.
    Frames(1);
    EXPECT_TRUE(driver->ikChains.empty());
}

TEST_F(SkinAssembly, ATemplateWithoutSkinPointIsReported) {
    LogCapture log;
    SceneObject* plain = SceneObject::Create("Plain");
    auto tmpl = Template::FromObject(*plain);
    // The source object is removed at once, so just the template made from it is left.
    SceneObject::DestroyImmediate(plain);
    TestCar car = MakeCar([&](TestCar&, Transform* s) { Bones(s, {"Root", "Tip"}, {0, 0, 0}); });
    // Swapping the template after the car has woken still works, because it is not used before the
    // first frame.
    car.body->GetComponent<SetNewSystemGlobaly>()->orangeTemplate = tmpl;
    Frames(1);
    EXPECT_TRUE(log.Contains("WTF ERROR", LogLevel::Error));
}

// A bone follower alone: a driver, a bone and its target 0.06 or 0.04 away.
class BoneFollower : public SoftbodyFixture {
protected:
    void Make(float gap, bool strong = false) {
        SceneObject* car = SceneObject::Create("Car");
        // The driver comes first, since a follower looks for one as soon as it is added and logs
        // an error if there is none.
        car->AddComponent<FollowTargetJointContainer>();
        SceneObject* b = SceneObject::Create("Bone", car->transform());
        // Also before the follower, which decides on waking whether it is a strong one by looking
        // for this component.
        if (strong) b->AddComponent<AttachToYellowOnDisable>();
        target = SceneObject::Create("Target")->transform();
        // The bone stands at the origin, so the gap along x is the whole distance.
        target->SetPosition({gap, 0, 0});
        follower = b->AddComponent<FollowTargetJoint>();
        follower->target = target;
        bone = b->transform();
    }
    float Gap() const { return Vector3::Distance(bone->position(), target->position()); }
    Transform* bone = nullptr;
    Transform* target = nullptr;
    FollowTargetJoint* follower = nullptr;
};

TEST_F(BoneFollower, DeadZoneStepAndTail) {
    Make(0.04f);
    Frames(5);
    // The squared gap of 0.0016 is below 0.0025, so the bone does not move at all.
    EXPECT_EQ(bone->position(), Vector3::zero());

    Make(0.06f);
    EXPECT_TRUE(follower->allowRotation);
    // The limit is kept squared, 0.05 × 0.05, to be compared with squared distances.
    EXPECT_FLOAT_EQ(follower->distSqr, 0.0025f);
    EXPECT_FALSE(follower->isStrong);
    Frames(1);
    // Each step closes a tenth of the gap: 0.06 becomes 0.054, which is still outside the dead
    // zone.
    EXPECT_NEAR(Gap(), 0.06f * 0.9f, 1e-6f);
    // Still outside the dead zone once more, then five tail steps, then still.
    Frames(1);
    EXPECT_NEAR(Gap(), 0.06f * 0.81f, 1e-6f);
    Frames(5);
    // The second step reaches 0.0486, inside the zone, and the five tail steps bring it to about
    // 0.0287. That makes seven steps in all, hence the power of 7.
    const float settled = 0.06f * std::pow(0.9f, 7.0f);
    EXPECT_NEAR(Gap(), settled, 1e-6f);
    Frames(5);
    EXPECT_NEAR(Gap(), settled, 1e-6f);
}

TEST_F(BoneFollower, FollowsTheTurnToo) {
    Make(0.5f);
    target->SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(1);
    // A tenth of 90 degrees is 9, which leaves about 81. The bounds allow for the way rotations
    // are blended.
    const float first = Quaternion::Angle(bone->rotation(), target->rotation());
    EXPECT_GT(first, 75);
    EXPECT_LT(first, 85);
    // It turns while it moves: by the time the bone is inside the dead zone most of the turn is done.
    Frames(60);
    // The gap of 0.5 is inside the dead zone after 22 steps, and the tail adds five. A tenth of
    // the turn in each of these 27 steps leaves about 5 degrees, and then the bone stops turning.
    EXPECT_LT(Quaternion::Angle(bone->rotation(), target->rotation()), 10);
}

TEST_F(BoneFollower, AStrongFollowerMovesEveryStep) {
    Make(0.04f, true);
    EXPECT_TRUE(follower->isStrong);
    Frames(1);
    // An ordinary follower would not move at this distance. A strong one skips the dead zone and
    // goes from 0.04 to 0.036.
    EXPECT_NEAR(Gap(), 0.04f * 0.9f, 1e-6f);
    Frames(20);
    // After 21 steps about 0.0044 is left, far below the point where other followers stop.
    EXPECT_LT(Gap(), 0.01f);
}

TEST_F(BoneFollower, ASwitchedOffFollowerLeavesTheListForGood) {
    Make(0.5f);
    auto* driver = bone->parent()->gameObject()->GetComponent<FollowTargetJointContainer>();
    // Switched off before the first frame, so the bone has not moved yet and can be compared with
    // exactly zero below.
    follower->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(driver->followTargetJoints.empty());
    // Switching it on again does not put it back on the driver's list, so nothing steps it any
    // more.
    follower->SetEnabled(true);
    Frames(10);
    EXPECT_EQ(bone->position(), Vector3::zero());
}

TEST_F(BoneFollower, WithoutADriverItSaysSo) {
    LogCapture log;
    // No frame is run: the error comes while the component is being added.
    SceneObject::Create("Loose")->AddComponent<FollowTargetJoint>();
    EXPECT_TRUE(log.Contains("no FollowTargetJointContainer", LogLevel::Error));
}

TEST_F(SkinAssembly, ALockedBoneFollowsItsNodeRigidlyAfterOneSecondEvenWhileIdle) {
    std::vector<Transform*> bones;
    TestCar car = MakeCar([&](TestCar& c, Transform* s) {
        bones = Bones(s, {"Root", "Tip"}, {0, 0.2f, 0});
        // Given a transform as its target, the lock waits one second before it takes hold. Given a
        // node, as in the next test, it attaches at once.
        bones[1]->gameObject()->AddComponent<StrongAttachTo>()->transformTarget = &c.T(1);
    });
    Frames(10);
    OrangeSphere* point = Follower(bones[1])->target->gameObject()->GetComponent<OrangeSphere>();
    // Ten frames are 0.2 s, so the lock is still waiting.
    EXPECT_FALSE(point->alwaysOn);
    Frames(45);
    // By now 55 frames, or 1.1 s, have passed. The solver must be asleep, or the test would not
    // show that a locked point works without it.
    ASSERT_FALSE(car.solver->IsWaked());
    EXPECT_TRUE(point->alwaysOn);
    EXPECT_EQ(point->lockedYellow.get(), &car.T(1));
    // The lock has done its work once the point knows its node, so it switches itself off.
    EXPECT_FALSE(bones[1]->gameObject()->GetComponent<StrongAttachTo>()->enabled());

    Frames(60);  // the car's skin has settled: only the locked bone still works
    const Vector3 rest = point->transform()->localPosition();
    car.T(1).SetLocalPosition(car.T(1).localPosition() + Vector3(0, 0.25f, 0));
    Frames(1);
    // The point takes the node's whole move in a single frame, not a tenth of it. Both are local
    // to the container, so the 0.25 can simply be added.
    ExpectNear(point->transform()->localPosition(), rest + Vector3(0, 0.25f, 0));
    Frames(60);
    EXPECT_LT(Vector3::Distance(bones[1]->position(), point->transform()->position()), 0.05f);  // the dead zone
}

TEST_F(SkinAssembly, ALockOnANodeAtOnce) {
    std::vector<Transform*> bones;
    TestCar car = MakeCar([&](TestCar& c, Transform* s) {
        bones = Bones(s, {"Root", "Tip"}, {0, 0.2f, 0});
        bones[1]->gameObject()->AddComponent<StrongAttachTo>()->postProcessJoint = c.nodes[4];
    });
    Frames(2);
    auto* lock = bones[1]->gameObject()->GetComponent<StrongAttachTo>();
    EXPECT_TRUE(lock->isAttached);
    EXPECT_FALSE(lock->enabled());
    OrangeSphere* point = Follower(bones[1])->target->gameObject()->GetComponent<OrangeSphere>();
    EXPECT_EQ(point->lockedYellow.get(), &car.T(4));
    // The lock replaces the nearest and the base node as well, so all three references agree on
    // node 4, whichever node was really closest to the bone.
    EXPECT_EQ(point->nearestYellow.get(), &car.T(4));
    EXPECT_EQ(point->baseYellow.get(), &car.T(4));
}

TEST_F(SkinAssembly, ABoneWhoseNodeIsGoneIsCutLoose) {
    std::vector<Transform*> bones;
    SceneObject* dump = SceneObject::Create("Dump");
    TestCar car = MakeCar([&](TestCar& c, Transform* s) {
        bones = Bones(s, {"Root", "Tip"}, {0, 0.2f, 0});
        SceneObject* tip = bones[1]->gameObject();
        tip->AddComponent<StrongAttachTo>()->transformTarget = &c.T(2);
        // With this component the bone is moved to another parent when its node goes, instead of
        // staying on the car.
        tip->AddComponent<AttachToYellowOnDisable>()->teleportTo = dump->transform();
    });
    // Two frames build the skin but are too few for the lock's one second, so the node disappears
    // while the lock is still waiting.
    Frames(2);
    // Capturing starts after set-up, so the message found below comes from the cut itself.
    LogCapture log;
    car.T(2).gameObject()->SetActive(false);
    Frames(1);
    auto* cut = bones[1]->gameObject()->GetComponent<AttachToYellowOnDisable>();
    EXPECT_TRUE(cut->isDisabled);
    EXPECT_TRUE(log.Contains("disable follow"));
    EXPECT_EQ(bones[1]->parent(), dump->transform());
    // The bone is placed at its new parent's origin and keeps no offset from the car.
    EXPECT_EQ(bones[1]->localPosition(), Vector3::zero());
    // Both the follower and the bone's object are switched off, so the bone is not pulled back to
    // its old skin point.
    EXPECT_FALSE(Follower(bones[1])->enabled());
    EXPECT_FALSE(bones[1]->gameObject()->activeSelf());
}

// A wheel hanging on node 0 of a car placed turned.
TEST_F(SkinAssembly, WheelsFollowTheirNodeOnATurnedCar) {
    const Vector3 at(5, 1, -3);
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    FollowWheel* follow = nullptr;
    Transform* wheel = nullptr;
    Transform* pivot = nullptr;
    TestCar car = MakeTestCar(Grid(), {}, {.at = at, .kinematicNodes = true, .beforeWake = [&](TestCar& c) {
                                               // The car is turned before the follower wakes, so
                                               // the positions it stores on waking already belong
                                               // to the turned car.
                                               c.body->transform()->SetRotation(turn);
                                               SceneObject* w = SceneObject::Create("WheelFL", c.body->transform());
                                               w->transform()->SetLocalPosition({-0.8f, -0.3f, -1.0f});
                                               auto* controller = w->AddComponent<vehicle::WheelController>();
                                               controller->groundDetectionMask = vehicle::WheelController::DefaultGroundMask();
                                               SceneObject* p = SceneObject::Create("WheelFL_Pivot", c.body->transform());
                                               follow = w->AddComponent<FollowWheel>();
                                               follow->yellowTarget = &c.T(0);
                                               follow->newPivot = p->transform();
                                               // The wheel is entered in the solver's list, because
                                               // it is the solver's steps that move the pivot.
                                               c.solver->wheels.emplace_back(follow);
                                               wheel = w->transform();
                                               pivot = p->transform();
                                           }});
    const Vector3 wheelAt = wheel->position();
    EXPECT_TRUE(wheel->gameObject()->GetComponent<vehicle::WheelController>()->groundDetectionMask.Contains(
        LayerMask::NameToLayer("CarBody")));
    ExpectNear(follow->initTarget, car.T(0).position());
    // The pivot was created at the body's origin, so this shows that the follower moved it to the
    // wheel on waking.
    ExpectNear(pivot->localPosition(), wheel->localPosition());
    EXPECT_EQ(follow->whatToRotate->parent(), car.body->transform());

    Frames(1);
    car.solver->WakeMeUp();  // the pivot moves only in solver steps
    Frames(1);
    // The wheel now hangs under the pivot, and moving the pivot is enough to carry it along.
    EXPECT_EQ(wheel->parent(), pivot);
    ExpectNear(pivot->position(), wheelAt);  // the node's own frame keeps the offset
    ExpectNear(wheel->position(), wheelAt);

    // The node pushed up by 0.1: the wheel rises with it at the next solver step.
    // (The node's joint tugs the floating body a little meanwhile.)
    car.T(0).SetLocalPosition(car.T(0).localPosition() + Vector3(0, 0.1f, 0));
    Frames(1);
    ExpectNear(wheel->position(), wheelAt + Vector3(0, 0.1f, 0), 3e-3f);

    // A switched-off follower leaves the pivot alone.
    follow->SetEnabled(false);
    const Vector3 held = pivot->localPosition();
    car.T(0).SetLocalPosition(car.T(0).localPosition() + Vector3(0, 0.1f, 0));
    Frames(1);
    // Measured in the body's space and compared exactly, so a drift of the floating car does not
    // count as a move of the pivot.
    EXPECT_EQ(pivot->localPosition(), held);
}

TEST_F(SkinAssembly, ParticlesHangOnTheirTargetAndHoodsGetTheirNames) {
    LogCapture log;
    SceneObject* loose = SceneObject::Create("Smoke");
    // The object is active, so the component wakes before a target could be given, which brings
    // out the error.
    loose->AddComponent<FollowParticle>();
    EXPECT_TRUE(log.Contains("no target for particle!", LogLevel::Error));

    SceneObject* target = SceneObject::Create("Exhaust");
    target->transform()->SetPosition({1, 0, 0});
    SceneObject* smoke = SceneObject::Create("Smoke2");
    // Inactive this time, so that the target can be set before the component wakes and looks for
    // it.
    smoke->SetActive(false);
    smoke->transform()->SetPosition({1, 2, 0});
    smoke->AddComponent<FollowParticle>()->target = target->transform();
    smoke->SetActive(true);
    EXPECT_EQ(smoke->transform()->parent(), target->transform());
    // Hanging it on the target keeps the world position, so the 2 m between them remain as a local
    // offset.
    ExpectNear(smoke->transform()->position(), {1, 2, 0});

    SceneObject* hood = SceneObject::Create("Bonnet");
    SceneObject* a = SceneObject::Create("A", hood->transform());
    SceneObject::Create("B", a->transform());
    hood->SetActive(false);
    hood->AddComponent<TMPRenameChildren>();
    hood->SetActive(true);
    EXPECT_EQ(hood->name, "Bonnet_Hood");
    EXPECT_EQ(a->name, "A_Hood");
    // The suffix reaches the object itself, its child and its grandchild, so the renaming goes
    // down the whole tree and not just one level.
    EXPECT_EQ(a->transform()->GetChild(0)->gameObject()->name, "B_Hood");
}
