// The contact response of a node: the angles, the three rules and their mass scales, the push on
// another car's node, the crash dummy, waking the solver and the skin, the damage particles.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "game/softbody/OrangeContainer.h"
#include "game/vehicle_parts/ParticlesTmp.h"
#include "game/vehicles/ManekenToKill.h"
#include "packages/traffic/TrafficVehicle.h"
#include "SoftbodyTestCar.h"

using namespace engine;

namespace {

// Builds by hand the single-contact collision that the tests pass straight to the handlers, so no
// physics step is needed. Only the other object and the normal are filled in; the remaining fields
// keep their defaults.
Collision Hit(SceneObject* other, const Vector3& normal) {
    Collision c;
    c.gameObject = other;
    ContactPoint p;
    p.normal = normal;
    c.contacts.push_back(p);
    return c;
}

// The angle is measured from +z towards +x, so it is also the angle off head-on for a wall with
// normal kIntoWall. Heading(80, 10) gives about (9.85, 0, 1.74): mostly sideways, slightly into
// the wall.
Vector3 Heading(float degrees, float speed) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::sin(r) * speed, 0, std::cos(r) * speed};
}

const Vector3 kIntoWall{0, 0, -1};  // normal of a wall ahead, pointing back at the car

} // namespace

// The wall stands at z = 50, far from where the cars are placed, so simulated frames bring no
// contact with it. It only serves as the other object in collisions made by Hit.
class Contacts : public SoftbodyFixture {
protected:
    void SetUp() override {
        SoftbodyFixture::SetUp();
        wall = SceneObject::Create("Wall");
        wall->AddComponent<BoxCollider>();
        wall->transform()->SetPosition({0, 0, 50});
    }
    // A one-node car moving with the given velocity (its node's cache too).
    TestCar Car(const Vector3& velocity, const Vector3& at = {}) {
        TestCar car = MakeTestCar({{0, 0.5f, 1.8f}}, {}, {.at = at});
        car.rb->SetVelocity(velocity);
        // The rules take their angle from this cached velocity, and no frame runs between here and
        // the handler calls to refresh it, so it is set together with the body's velocity.
        car.nodes[0]->carVelocity = velocity;
        return car;
    }
    SceneObject* wall = nullptr;
};

struct AngleCase {
    Vector3 velocity, normal;
    float grazing;
};

class GrazingAngle : public ::testing::TestWithParam<AngleCase> {};

// The expected values follow |angle between velocity and normal - 90|. Straight into the wall the
// angle is 180, giving 90; along it 90, giving 0; Heading(80, 10) makes 100 with the normal,
// giving 10. Moving into the surface and moving away from it therefore score alike.
TEST_P(GrazingAngle, NinetyHeadOnZeroAlongTheSurface) {
    const AngleCase c = GetParam();
    EXPECT_NEAR(PostProcessJpint::GrazingValue(c.velocity, c.normal), c.grazing, 1e-3f);
}

// The last row has a velocity too short to yield a direction. It must count as standing, angle 0
// and so 90; taken literally it runs along the wall and would give 0.
INSTANTIATE_TEST_SUITE_P(Cases, GrazingAngle,
                         ::testing::Values(AngleCase{{0, 0, 10}, {0, 0, -1}, 90},   // head-on
                                           AngleCase{{0, 0, 10}, {1, 0, 0}, 0},     // along a wall
                                           AngleCase{{0, 0, 10}, {0, 0, 1}, 90},    // away from it
                                           AngleCase{Heading(80, 10), {0, 0, -1}, 10},
                                           AngleCase{{0, 0, 0}, {0, 0, -1}, 90},    // standing: angle 0
                                           AngleCase{{1e-16f, 0, 0}, {0, 0, -1}, 90}));

struct StartCase {
    const char* what;
    bool try1, try2, try3;
    float collisionMass;
    float heading;  // degrees off head-on
    float expected;
};

class ContactStart : public Contacts, public ::testing::WithParamInterface<StartCase> {};

// Each row starts from a fresh car and sets all three switches, so a scale comes only from the
// rules named in its row.
TEST_P(ContactStart, MassScaleOfTheRules) {
    const StartCase c = GetParam();
    settings->try1 = c.try1;
    settings->try2 = c.try2;
    settings->try3 = c.try3;
    settings->collisionMass = c.collisionMass;
    TestCar car = Car(Heading(c.heading, 10));
    car.nodes[0]->OnCollisionEnter(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, c.expected) << c.what;
    EXPECT_TRUE(car.nodes[0]->allowParticles);
}

// Headings of 0 and 80 degrees give grazing values of 90 and 10. Where two rules apply, the later
// one overwrites the scale instead of combining with it: at 80 degrees rule 1 alone leaves 100,
// but with rule 3 also on the result is 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactStart,
    ::testing::Values(StartCase{"head-on, defaults", true, false, false, 5, 0, 5},
                      StartCase{"head-on, other collision mass", true, false, false, 7, 0, 7},
                      StartCase{"along a wall, rule 1", true, false, false, 5, 80, 100},
                      StartCase{"along a wall, rule 2", false, true, false, 5, 80, 15},
                      StartCase{"along a wall, rules 1 and 2: the later stands", true, true, false, 5, 80, 15},
                      StartCase{"30 degrees off, rule 3", false, false, true, 5, 30, 50},
                      StartCase{"10 degrees off, rule 3", false, false, true, 5, 10, 5},
                      StartCase{"along a wall, rules 1 and 3", true, false, true, 5, 80, 50}));

TEST_F(Contacts, PersistingContactRules) {
    TestCar car = Car(Heading(0, 10));
    PostProcessJpint& n = *car.nodes[0];
    settings->stayMass = 80;
    n.OnCollisionEnter(Hit(wall, kIntoWall));
    // Stops exactly at the limit: the counter reads 10, which is not yet more than 10, so the stay
    // mass of 80 stands uncapped. The next call is the eleventh.
    for (int i = 1; i <= 10; ++i) n.OnCollisionStay(Hit(wall, kIntoWall));
    EXPECT_EQ(n.framesInStay, 10);
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 80);
    n.OnCollisionStay(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 50) << "more than 10 steps caps a scale above 50";

    // The counter is already past 10 and keeps rising, so the cap still applies. A stay mass of 5
    // and the 15 from rule 3 both lie below 50, so the cap cannot hide which of them was written.
    settings->stayMass = 5;
    settings->try3 = true;
    n.carVelocity = Heading(30, 10);
    n.OnCollisionStay(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 15);

    n.OnCollisionExit(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 1);
    EXPECT_FALSE(n.allowParticles);
    EXPECT_EQ(n.framesInStay, 0);
}

// Only the handlers of car a are called, so any shift in the other cars' anchors comes from a's
// response alone.
TEST_F(Contacts, TwoCarsDentEachOthersNodes) {
    TestCar a = Car({0, 0, 20});
    TestCar b = Car({0, 0, -20}, {0, 0, 4});
    TestCar turned = Car({0, 0, -20}, {0, 0, 8});
    turned.body->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    // Copies taken before the contacts; the dents are measured as differences from them.
    const Vector3 bAnchor = b.J(0).connectedAnchor, turnedAnchor = turned.J(0).connectedAnchor;

    a.nodes[0]->OnCollisionEnter(Hit(b.nodes[0]->gameObject(), kIntoWall));
    EXPECT_FLOAT_EQ(a.J(0).connectedMassScale, 50);
    // 20 m/s dents the other node's rest position by 0.2 along this car's travel, unclamped.
    EXPECT_NEAR((b.J(0).connectedAnchor - bAnchor).z, 0.2f, 1e-3f);
    // The push is 0.2 along world +z as before, but this car is yawed by 180 degrees, so in its
    // local frame the anchor moves by -0.2.
    a.nodes[0]->OnCollisionEnter(Hit(turned.nodes[0]->gameObject(), kIntoWall));
    EXPECT_NEAR((turned.J(0).connectedAnchor - turnedAnchor).z, -0.2f, 1e-3f) << "in the turned car's own frame";

    a.nodes[0]->OnCollisionStay(Hit(b.nodes[0]->gameObject(), kIntoWall));
    EXPECT_FLOAT_EQ(a.J(0).connectedMassScale, 50);
}

TEST_F(Contacts, CrashDummyStiffensTheNode) {
    TestCar car = Car({0, 0, 10});
    SceneObject* dummy = SceneObject::Create("Dummy");
    dummy->AddComponent<ManekenToKill>();
    // The contact is with a child that has no ManekenToKill itself, so the dummy must be
    // recognised through the leg's parent.
    SceneObject* leg = SceneObject::Create("Leg", dummy->transform());
    car.nodes[0]->OnCollisionEnter(Hit(leg, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 1500);
    car.nodes[0]->OnCollisionStay(Hit(leg, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 500);
}

TEST_F(Contacts, ContactStartWakesSolverAndSkinForOneSecond) {
    TestCar car = Car({0, 0, 10});
    auto* skin = car.body->AddComponent<OrangeContainer>();
    // A new solver's timer starts at 0.5 and the first frame brings it to 0. Without this frame
    // the zero baseline below would not hold.
    Frames(1);
    EXPECT_FLOAT_EQ(car.solver->activeTimer, 0);
    EXPECT_FLOAT_EQ(skin->activeTimer, 0);
    car.nodes[0]->theSolver.Reset();  // found again on contact
    car.nodes[0]->isDebug = true;
    car.nodes[0]->OnCollisionEnter(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.solver->activeTimer, 1);
    EXPECT_FLOAT_EQ(skin->activeTimer, 1);
    EXPECT_EQ(car.nodes[0]->col, 1);
    // A persisting contact does not wake it again.
    car.solver->activeTimer = 0.3f;
    car.nodes[0]->OnCollisionStay(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.solver->activeTimer, 0.3f);
}

TEST_F(Contacts, FarTrafficCarsAndJointlessNodesIgnoreContacts) {
    TestCar car = Car({0, 0, 10});
    auto* traffic = car.body->AddComponent<traffic::TrafficVehicle>();
    traffic->isPlayerFar = true;
    car.nodes[0]->vehicleComponent = traffic;
    car.nodes[0]->isDebug = true;
    car.nodes[0]->OnCollisionEnter(Hit(wall, kIntoWall));
    car.nodes[0]->OnCollisionStay(Hit(wall, kIntoWall));
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 1);
    EXPECT_EQ(car.nodes[0]->col, 0);
    EXPECT_EQ(car.nodes[0]->framesInStay, 0);

    // With the car near again, only the missing joint can be the reason the next contact is
    // ignored.
    traffic->isPlayerFar = false;
    // No frame runs before the next handler call, so the joint has to be gone at once.
    SceneObject::DestroyImmediate(car.nodes[0]->joint.get());
    car.nodes[0]->OnCollisionEnter(Hit(wall, kIntoWall));
    EXPECT_EQ(car.nodes[0]->col, 0);
    EXPECT_FALSE(car.nodes[0]->allowParticles);
}

TEST_F(Contacts, DamageParticleEveryFifthOfAMetreOnlyAfterAContactStart) {
    auto holder = SceneObject::Create("Particles")->AddComponent<ParticlesTmp>();
    holder->particleTemplate = Template::FromJson(nlohmann::json{{"name", "DamageParticle"}}, "test");
    TestCar car = MakeTestCar({{0, 0.5f, 1.8f}}, {}, {.kinematicNodes = true});
    // Both bodies are kinematic so that the joint and the physics step do not pull the node back
    // from the displacement written below.
    car.rb->SetIsKinematic(true);
    PostProcessJpint& n = *car.nodes[0];
    // Counts root objects by name, so a particle is found only if it was spawned without a parent.
    auto particles = [] {
        int count = 0;
        for (SceneObject* root : SceneObject::AllRoots()) count += root->name == "DamageParticle";
        return count;
    };

    // Displaced 0.45 after a hit: two thresholds over two frames, one particle.
    car.T(0).SetLocalPosition(n.InitialPos() + Vector3(0, 0, -0.45f));
    n.OnCollisionEnter(Hit(wall, kIntoWall));
    Frames(1);
    EXPECT_EQ(n.particlesSpawned, 1);
    ASSERT_EQ(particles(), 1);
    SceneObject* p = SceneObject::Find("DamageParticle");
    EXPECT_NEAR((p->transform()->position() - (car.T(0).position() + Vector3::up() * 0.1f)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((p->transform()->forward() - Vector3(0, 0, -1)).magnitude(), 0, 1e-4f);
    EXPECT_EQ(p->transform()->parent(), nullptr);
    // The displacement of 0.45 passes 0.2 and 0.4, and one threshold is counted per frame. The
    // second is taken here, and the count then stops at 2 because 0.6 is not reached.
    Frames(3);
    EXPECT_EQ(n.particlesSpawned, 2);
    EXPECT_EQ(particles(), 1) << "the first check cleared allowParticles";

    // Further in without a new contact start: the threshold counts, nothing is emitted.
    car.T(0).SetLocalPosition(n.InitialPos() + Vector3(0, 0, -0.65f));
    Frames(1);
    EXPECT_EQ(n.particlesSpawned, 3);
    EXPECT_EQ(particles(), 1);
}

TEST_F(Contacts, RealWallContactStiffensTheNodeAndWakesTheSolverForASecond) {
    // A floating one-node car drives into a static wall and stays pressed against it.
    SceneObject* near = SceneObject::Create("NearWall");
    near->AddComponent<BoxCollider>()->SetSize({4, 4, 1});
    near->transform()->SetPosition({0, 0, 2.6f});  // face at z = 2.1, the node's front at 1.9
    TestCar car = Car({0, 0, 3});
    // The node has a rigid body of its own; without this it would start at rest and be dragged
    // along by the joint.
    car.nodes[0]->rb->SetVelocity({0, 0, 3});
    car.nodes[0]->isDebug = true;
    int firstContact = -1;
    // The gap of 0.2 at 3 m/s and 0.02 s per frame closes in about four frames; the limit of 100
    // only keeps a missed contact from looping forever.
    for (int f = 0; f < 100 && firstContact < 0; ++f) {
        Frames(1);
        if (car.nodes[0]->col > 0) firstContact = f;
    }
    ASSERT_GE(firstContact, 0) << "no contact start";
    // Gives the persisting contact time to be reported, so the scale checked below is the one
    // written by the stay handler.
    Frames(5);
    EXPECT_GT(car.nodes[0]->framesInStay, 0);
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 5) << "head-on: the persisting contact holds the stay mass";
    EXPECT_TRUE(car.solver->IsWaked());

    // Pulled away: the contact ends, the joint relaxes, the solver stops a second after the start.
    car.body->transform()->SetPosition({0, 0, -5});
    // Both bodies are stopped as well, otherwise they would drive back towards the wall during the
    // frames that follow.
    car.rb->SetVelocity({0, 0, 0});
    car.nodes[0]->rb->SetVelocity({0, 0, 0});
    Frames(2);
    EXPECT_FLOAT_EQ(car.J(0).connectedMassScale, 1);
    EXPECT_EQ(car.nodes[0]->framesInStay, 0);
    EXPECT_FALSE(car.nodes[0]->allowParticles);
    // One second is 50 steps of 0.02 s, so together with the 7 frames already run since the first
    // contact the timer has run out.
    Frames(50);
    EXPECT_FALSE(car.solver->IsWaked());
    const auto steps = car.solver->stepsSolved();
    EXPECT_GE(steps, 50);
    // Every further contact start sets the timer back to a full second and can add up to 50 steps:
    // one start allows 51, two allow 101.
    EXPECT_LE(steps, 51 + 50 * (car.nodes[0]->col - 1));
    Frames(20);
    EXPECT_EQ(car.solver->stepsSolved(), steps);
}
