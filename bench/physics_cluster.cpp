// Cost of one physics step for car-like clusters: a 1200 kg body carrying 50 light node bodies on
// configurable joints (1-5 kg each), dropped on the ground and driven into a wall. Nodes stiffen
// their joint on contact the way the soft-body nodes do (connected mass scale up while touching).
// Reports the time per step and the steps per second for 1, 5 and 10 clusters, and the largest
// distance any node strayed from its joint anchor (a stability check).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Stiffens its joint while touching something.
class NodeStiffener : public Component {
    ENGINE_COMPONENT(NodeStiffener, Component)
public:
    // Set by BuildCluster right after the component is added. The callbacks use it unchecked, so
    // it must be set before the first physics step.
    ConfigurableJoint* joint = nullptr;
    void OnCollisionEnter(const Collision&) override { joint->connectedMassScale = 5; }
    // Repeats the value on purpose: when a node touches two things and leaves one, the exit sets
    // the scale back to 1, and the contact that remains raises it to 5 again.
    void OnCollisionStay(const Collision&) override { joint->connectedMassScale = 5; }
    void OnCollisionExit(const Collision&) override { joint->connectedMassScale = 1; }
};

// The pointers do not own anything. The components belong to scene objects, so a Cluster is usable
// only while the engine and those objects exist.
struct Cluster {
    Rigidbody* body = nullptr;
    std::vector<ConfigurableJoint*> joints;
    Vector3 start;
};

Cluster BuildCluster(const Vector3& at) {
    Cluster c;
    c.start = at;
    SceneObject* car = SceneObject::Create("Car");
    car->transform()->SetPosition(at);
    car->AddComponent<BoxCollider>()->SetSize({1.6f, 0.8f, 3.8f});
    c.body = car->AddComponent<Rigidbody>();
    c.body->SetMass(1200);
    c.body->SetDrag(0.1f);
    c.body->SetAngularDrag(0.1f);
    SceneObject* container = SceneObject::Create("spheresContainer", car->transform());
    container->transform()->SetLocalPosition({0, -0.36f, 0});
    std::vector<Collider*> colliders{car->GetComponent<Collider>()};
    int k = 0;
    for (int ix = 0; ix < 5; ++ix)
        for (int iy = 0; iy < 2; ++iy)
            for (int iz = 0; iz < 5; ++iz, ++k) {
                // A 5 x 2 x 5 grid, 50 nodes, in the container's space: x from -0.9 to 0.9, y 0.05
                // and 0.65, z from -2.1 to 2.1. The outer nodes stand beyond the box, whose half
                // width is 0.8 and half length 1.9, so they meet the wall first.
                const Vector3 local(-0.9f + 0.45f * ix, 0.05f + 0.6f * iy, -2.1f + 1.05f * iz);
                SceneObject* node = SceneObject::Create("Node", container->transform());
                node->transform()->SetLocalPosition(local);
                auto* sc = node->AddComponent<SphereCollider>();
                sc->SetRadius(0.15f);
                colliders.push_back(sc);
                auto* rb = node->AddComponent<Rigidbody>();
                // k advances with iz, which has five values, so the mass follows the row: 1 kg at
                // the rear up to 5 kg at the front, 150 kg in all.
                rb->SetMass(1.f + static_cast<float>(k % 5));
                rb->SetUseGravity(false);
                rb->SetDrag(0.05f);
                rb->SetAngularDrag(0.05f);
                rb->SetSolverIterations(10);
                rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
                // At 15 m/s a node moves 0.3 m in a 0.02 s step, its whole diameter, so checking
                // only end positions could miss or deepen a contact.
                rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
                auto* j = node->AddComponent<ConfigurableJoint>();
                j->connectedBody = c.body;
                j->autoConfigureConnectedAnchor = false;
                // The anchor is in the car's space, while local is in the container's, which sits
                // 0.36 m lower: y 0.05 becomes -0.31. Without the shift each joint would start
                // 0.36 m off, past its 0.2 m limit.
                j->connectedAnchor = local - Vector3(0, 0.36f, 0);
                j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Limited;
                j->linearLimit.limit = 0.2f;
                j->xDrive.positionSpring = j->yDrive.positionSpring = j->zDrive.positionSpring = 4000;
                j->xDrive.positionDamper = j->yDrive.positionDamper = j->zDrive.positionDamper = 40;
                j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
                j->enablePreprocessing = false;
                node->AddComponent<NodeStiffener>()->joint = j;
                c.joints.push_back(j);
            }
    // Nodes overlap the box from the start and would be pushed out of it. All pairs of the 51
    // colliders are excluded, 1275 in total. Different clusters can still collide.
    for (std::size_t i = 0; i < colliders.size(); ++i)
        for (std::size_t j = i + 1; j < colliders.size(); ++j) Physics::IgnoreCollision(colliders[i], colliders[j]);
    return c;
}

// Puts a cluster back at its start, moving at 15 m/s towards the wall. Only the car's transform is
// placed, with the nodes as its descendants. Body and nodes get the same velocity, so the launch
// itself does not pull on the joints.
void Launch(Cluster& c) {
    c.body->transform()->SetPositionAndRotation(c.start, Quaternion::identity());
    c.body->SetVelocity({0, 0, 15});
    c.body->SetAngularVelocity(Vector3::zero());
    for (ConfigurableJoint* j : c.joints) {
        Rigidbody* rb = j->GetComponent<Rigidbody>();
        rb->SetVelocity({0, 0, 15});
        rb->SetAngularVelocity(Vector3::zero());
    }
}

// The largest distance between a node and its anchor, with the anchor taken through the car's
// current pose, so that driving and turning do not count as stray.
float NodeStray(const Cluster& c) {
    float worst = 0;
    for (ConfigurableJoint* j : c.joints) {
        const Vector3 anchor = c.body->transform()->TransformPoint(j->connectedAnchor);
        worst = std::max(worst, (j->GetComponent<Rigidbody>()->position() - anchor).magnitude());
    }
    return worst;
}

} // namespace

ENGINE_REGISTER(NodeStiffener) {}

static void ClusterStep(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    SceneObject* ground = SceneObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    SceneObject* wall = SceneObject::Create("Wall");
    // The near face is at z = 24.5 and the foremost nodes reach 2.25, so the wall is about 22 m
    // away, roughly 1.5 s at launch speed.
    wall->transform()->SetPosition({0, 2, 25});
    wall->AddComponent<BoxCollider>()->SetSize({200, 4, 1});
    std::vector<Cluster> clusters;
    // Cars stand 4 m apart: five of them start at x = -10, -6, -2, 2 and 6. Each is about 2.1 m
    // wide with its nodes, which leaves room between them.
    for (int i = 0; i < n; ++i) clusters.push_back(BuildCluster({4.f * i - 2.f * n, 1.2f, 0}));
    for (Cluster& c : clusters) Launch(c);
    engine.RunFrames(1, 0.02);
    float worst = 0;
    int step = 0;
    for (auto _ : state) {
        engine.Frame(0.02);  // one physics step of 0.02 s
        // Stray is sampled every tenth step with the clock stopped, so measuring is not part of
        // the step cost. The relaunch every 150 steps, 3 s, leaves time to hit the wall, and it
        // can sit inside this branch because 150 is a multiple of 10.
        if (++step % 10 == 0) {
            state.PauseTiming();
            for (Cluster& c : clusters) worst = std::max(worst, NodeStray(c));
            if (step % 150 == 0)
                for (Cluster& c : clusters) Launch(c);
            state.ResumeTiming();
        }
    }
    // Looks once more at the end, since the last steps may fall after the final sample.
    for (Cluster& c : clusters) worst = std::max(worst, NodeStray(c));
    state.SetItemsProcessed(state.iterations());  // items = physics steps
    state.counters["bodies"] = static_cast<double>(PhysicsWorld::Get().bodyCount());
    state.counters["max_node_stray_m"] = worst;
}
BENCHMARK(ClusterStep)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
