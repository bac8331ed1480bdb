#pragma once
// A small car for the soft-body tests: a body with a node container and nodes at given
// node-local positions, each with a sphere, a light rigid body and a joint to the body.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/softbody/BeamSolver.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/SolverSettings.h"
#include "game/softbody/TheSolver.h"
#include "game/vehicle_parts/Sparkles.h"
#include "support/EngineFixture.h"

struct TestCar {
    engine::SceneObject* body = nullptr;
    engine::Rigidbody* rb = nullptr;
    engine::SceneObject* container = nullptr;
    std::vector<PostProcessJpint*> nodes;
    TheSolver* solver = nullptr;
    BeamSolver* beams = nullptr;

    engine::Transform& T(int i) const { return *nodes[i]->transform(); }
    engine::ConfigurableJoint& J(int i) const { return *nodes[i]->joint; }
};

struct TestLink {
    int from, to;
    bool checkX = false, checkY = false, checkZ = false;
};

struct TestCarOptions {
    engine::Vector3 at{};        // world position of the body
    bool gravity = false;        // the body floats unless asked
    float nodeRadius = 0.1f;
    bool kinematicNodes = false; // nodes stay exactly where they are put
    std::function<void(TestCar&)> beforeWake = nullptr;  // last touches to the switched-off car
};

// Built switched off, baked, then switched on, the way a template copy wakes. Nodes are held by
// stiff drives.
inline TestCar MakeTestCar(const std::vector<engine::Vector3>& positions, const std::vector<TestLink>& links,
                           const TestCarOptions& options = {}) {
    using namespace engine;
    TestCar car;
    car.body = SceneObject::Create("Car");
    car.body->SetActive(false);
    car.body->transform()->SetPosition(options.at);
    car.rb = car.body->AddComponent<Rigidbody>();
    car.rb->SetMass(1000);
    car.rb->SetUseGravity(options.gravity);
    car.body->AddComponent<Sparkles>();
    car.solver = car.body->AddComponent<TheSolver>();
    car.beams = car.body->AddComponent<BeamSolver>();
    car.solver->beamSolver = car.beams;
    car.container = SceneObject::Create("spheresContainer", car.body->transform());
    car.container->transform()->SetLocalPosition({0, -PostProcessJpint::kContainerDrop, 0});
    car.beams->spheresContainer = car.container->transform();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SceneObject* o = SceneObject::Create("N" + std::to_string(i), car.container->transform());
        o->transform()->SetLocalPosition(positions[i]);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetIsKinematic(options.kinematicNodes);
        o->AddComponent<SphereCollider>()->SetRadius(options.nodeRadius);
        auto* joint = o->AddComponent<ConfigurableJoint>();
        joint->connectedBody = car.rb;
        joint->autoConfigureConnectedAnchor = false;
        joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
        JointDrive drive;
        drive.positionSpring = 20000;
        drive.positionDamper = 200;
        joint->xDrive = joint->yDrive = joint->zDrive = drive;
        car.nodes.push_back(o->AddComponent<PostProcessJpint>());
    }
    for (const TestLink& l : links) {
        PostProcessJpint::Connection c;
        c.neighbour = car.nodes[l.to];
        c.checkX = l.checkX;
        c.checkY = l.checkY;
        c.checkZ = l.checkZ;
        car.nodes[l.from]->connections.push_back(c);
    }
    car.beams->ReadBeams();
    if (options.beforeWake) options.beforeWake(car);
    car.body->SetActive(true);
    return car;
}

// An engine with the solver's settings object in its scene.
class SoftbodyFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        settings = engine::SceneObject::Create("Settings")->AddComponent<SolverSettings>();
    }
    SolverSettings* settings = nullptr;
};
