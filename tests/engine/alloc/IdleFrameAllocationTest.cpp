// An idle frame (nothing created, destroyed or started) must not touch the heap, nor, once the
// scene has warmed up, a frame with cars driving and crashing under a camera and a UI: nodes
// coming loose, hulls following the cars, lookups around them, knocks played, parts switched on
// and off, and more blended particles drawn than the renderer sorts in place. This
// program counts every allocation with its own global operator new and, outside sanitizer builds
// (whose runtime owns the heap), with its own malloc, calloc, realloc and aligned forms on top of
// the C library's, so allocations inside other libraries (Bullet's among them) count too.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/CollisionMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"
#include "packages/vehicle/VehicleAssembler.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

namespace {
std::atomic<long> g_allocations{0};
}

#if defined(__SANITIZE_ADDRESS__)
#define ALLOC_COUNT_NEW 1
#else
#define ALLOC_COUNT_NEW 0
// The C library's own allocator, under the names it exports for replacements like this one.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t n) {
    ++g_allocations;
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    ++g_allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    ++g_allocations;
    return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
    ++g_allocations;
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t n) {
    if (ALLOC_COUNT_NEW) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (ALLOC_COUNT_NEW) ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
// Every form of delete frees what the replaced forms of new took (a sanitizer's own nothrow new
// would not match our free). The compiler sees operator new's pointer reach free() here and warns;
// in a replacement allocator that pairing is the right one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace engine;

namespace {
class Ticker : public Behaviour {
    ENGINE_COMPONENT(Ticker, Behaviour)
public:
    int updates = 0;
    float sum = 0;
    void FixedUpdate() override { sum += Time::deltaTime(); }
    void Update() override { ++updates; }
    void LateUpdate() override { sum += transform()->position().x; }
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            ++updates;
            co_await WaitForFixedUpdate();
            co_await WaitForSeconds(0.01);
        }
    }
};

// Restarts a short routine on every physics step, as followers that blend for a few steps do.
class Restarter : public Behaviour {
    ENGINE_COMPONENT(Restarter, Behaviour)
public:
    int blends = 0;
    void FixedUpdate() override {
        StopAllRoutines();
        StartRoutine(Tail());
    }
    Routine Tail() {
        for (int i = 0; i < 3; ++i) {
            co_await WaitForFixedUpdate();
            ++blends;
        }
    }
};
// Starts its car's smoke (a system with a child) on one step and stops it on the next, as
// effects that follow the engine's state do.
class Smoker : public Behaviour {
    ENGINE_COMPONENT(Smoker, Behaviour)
public:
    int steps = 0;
    void FixedUpdate() override {
        auto* smoke = GetComponent<ParticleSystem>();
        if (++steps % 2) smoke->Play(true);
        else smoke->Stop(true);
    }
};
// A car's own collision hull that follows its shape: the mesh set again every step from a kept
// copy, as soft-body hulls are; the car also looks around itself and gathers its colliders, and
// knocks (one clip) on every contact that begins.
class HullFollower : public Behaviour {
    ENGINE_COMPONENT(HullFollower, Behaviour)
public:
    int steps = 0;
    int near = 0;
    int knocks = 0;
    void FixedUpdate() override {
        if (GetComponent<Rigidbody>()->velocity().sqrMagnitude() < 0.01f) return;  // at rest: the hull holds
        auto* hull = GetComponentInChildren<MeshCollider>();
        const float s = 1 + 0.02f * static_cast<float>(++steps % 3);
        shape_.vertices.clear();
        for (int i = 0; i < 8; ++i)
            shape_.vertices.push_back({(i & 1 ? 0.7f : -0.7f) * s, (i & 2 ? 0.45f : 0.05f), (i & 4 ? 1.8f : -1.8f) * s});
        hull->SetMesh(shape_);
        near += Physics::OverlapSphereNonAlloc(transform()->position(), 3, found_);
        gameObject()->GetComponentsInChildren(own_);
    }
    void OnCollisionEnter(const Collision&) override {
        ++knocks;
        GetComponent<AudioSource>()->Play();
    }

private:
    CollisionMesh shape_;
    std::vector<Collider*> found_;
    std::vector<Collider*> own_;
};
// Switches a small subtree (a lamp with a child and components) off and on every step.
class Blinker : public Behaviour {
    ENGINE_COMPONENT(Blinker, Behaviour)
public:
    Ref<SceneObject> lamp;
    void FixedUpdate() override {
        if (SceneObject* o = lamp.get()) o->SetActive(!o->activeSelf());
    }
};
} // namespace

ENGINE_REGISTER(Ticker) {}
ENGINE_REGISTER(Restarter) {}
ENGINE_REGISTER(Smoker) {}
ENGINE_REGISTER(HullFollower) {}
ENGINE_REGISTER(Blinker) {}

using IdleFrame = EngineFixture;

TEST_F(IdleFrame, MakesNoHeapAllocation) {
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = SceneObject::Create("t");
        SceneObject::Create("child", o->transform());
        tickers.push_back(o->AddComponent<Ticker>());
    }
    for (int i = 0; i < 20; ++i) tickers[i]->StartRoutine(tickers[i]->Loop());
    Frames(5);  // settle: starts done, lists compacted, queues at their working size

    const long before = g_allocations.load();
    Frames(50);
    const long after = g_allocations.load();
    EXPECT_EQ(after - before, 0) << "allocations in 50 idle frames";
    EXPECT_GT(tickers[0]->updates, 50);
}

TEST_F(IdleFrame, RoutinesRestartedEveryStepMakeNoHeapAllocation) {
    std::vector<Restarter*> restarters;
    for (int i = 0; i < 50; ++i) restarters.push_back(SceneObject::Create("r")->AddComponent<Restarter>());
    Frames(5);
    const long before = g_allocations.load();
    Frames(50);
    EXPECT_EQ(g_allocations.load() - before, 0) << "allocations in 50 frames of restarted routines";
    EXPECT_GT(restarters[0]->blends, 40);
}

namespace {

SceneObject* StaticBox(const char* name, const Vector3& at, const Vector3& size) {
    SceneObject* o = SceneObject::Create(name);
    o->transform()->SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

// A drivable car of two boxes (one compound) with four nodes held on joints inside it, as
// soft-body cars carry them. The front nodes' joints break in a hard hit, as loose parts do.
constexpr float kFrontNodeBreakForce = 1500;  // N

void HoldNode(SceneObject& node, Rigidbody* body, bool front) {
    auto* joint = node.AddComponent<ConfigurableJoint>();
    joint->connectedBody = body;
    joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Limited;
    joint->linearLimit.limit = 0.05f;
    joint->xDrive = joint->yDrive = joint->zDrive = JointDrive{20000, 500, 1e5f};
    if (front) joint->breakForce = kFrontNodeBreakForce;
}

vehicle::VehicleController* CarWithNodes(const char* name, const Vector3& at, float yaw) {
    SceneObject* body = SceneObject::Create(name);
    body->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
    auto* box = body->AddComponent<BoxCollider>();
    box->SetSize({1.7f, 0.6f, 4.0f});
    box->SetCenter({0, 0.25f, 0});
    SceneObject* cabin = SceneObject::Create("Cabin", body->transform());
    cabin->transform()->SetLocalPosition({0, 0.8f, -0.3f});
    cabin->AddComponent<BoxCollider>()->SetSize({1.5f, 0.5f, 2.0f});
    SceneObject* hull = SceneObject::Create("Hull", body->transform());
    hull->AddComponent<MeshCollider>()->SetConvex(true);
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetMass(1200);
    body->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box());
    body->AddComponent<MeshRenderer>();
    body->AddComponent<AudioSource>()->clip = AudioClip::Create("knock", std::vector<float>(2205, 0.2f), 1, 22050);
    body->AddComponent<HullFollower>();
    SceneObject* lamp = SceneObject::Create("Lamp", body->transform());
    lamp->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Box());
    lamp->AddComponent<MeshRenderer>();
    SceneObject::Create("Glow", lamp->transform())->AddComponent<MeshRenderer>();
    body->AddComponent<Blinker>()->lamp = lamp;
    SceneObject* smoke = SceneObject::Create("Smoke", body->transform());
    auto* puffs = smoke->AddComponent<ParticleSystem>();
    puffs->main.maxParticles = 50;
    puffs->material = std::make_shared<Material>("Crumple/Particle");
    SceneObject::Create("Sparks", smoke->transform())->AddComponent<ParticleSystem>()->main.maxParticles = 50;
    smoke->AddComponent<Smoker>();
    for (int i = 0; i < 4; ++i) {
        SceneObject* node = SceneObject::Create("Node", body->transform());
        node->transform()->SetLocalPosition({i % 2 ? 0.6f : -0.6f, 0.3f, i < 2 ? 1.6f : -1.6f});
        node->AddComponent<SphereCollider>()->SetRadius(0.2f);
        auto* nb = node->AddComponent<Rigidbody>();
        nb->SetMass(12);
        nb->SetUseGravity(false);
        HoldNode(*node, rb, i < 2);
    }
    return vehicle::VehicleAssembler::Assemble(*body, vehicle::VehicleSetup{});
}

} // namespace

TEST_F(IdleFrame, DrivingAndCrashingCarsUnderACameraAndAUIMakeNoHeapAllocation) {
    StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100});
    StaticBox("Wall", {0, 1.5f, 12}, {10, 3, 1});
    // A drives into the wall and B, in the same lane, into A; the third stands parked.
    const Vector3 starts[] = {{-1.2f, 0.45f, 0}, {-1.2f, 0.45f, -6}};
    vehicle::VehicleController* cars[] = {CarWithNodes("A", starts[0], 0), CarWithNodes("B", starts[1], 0),
                                          CarWithNodes("Parked", {-30, 0.45f, 0}, 0)};
    SceneObject* cam = SceneObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPositionAndRotation({0, 5, -12}, Quaternion::Euler(15, 0, 0));
    cam->AddComponent<Camera>();
    ASSERT_TRUE(engine->GetModule<RenderModule>()) << "the null renderer draws";

    UIModule::Get().SetScreenSize({800, 600});
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SceneObject* button = SceneObject::Create("Button", canvas->transform());
    button->AddComponent<RectTransform>()->SetSizeDelta({200, 60});
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    // More blended particle systems in view than the renderer sorts in place.
    const auto particleMaterial = std::make_shared<Material>("Crumple/Particle");
    for (int i = 0; i < 80; ++i) {
        SceneObject* fire = SceneObject::Create("Fire");
        fire->transform()->SetPosition({static_cast<float>(i % 10) - 5, 1, 14 + static_cast<float>(i / 10)});
        auto* ps = fire->AddComponent<ParticleSystem>();
        ps->main.maxParticles = 20;
        ps->material = particleMaterial;
    }
    SceneObject* label = SceneObject::Create("Label", button->transform());
    label->AddComponent<RectTransform>()->SetSizeDelta({200, 60});
    label->AddComponent<Text>()->text = "Restart";

    // The same run twice: the first warms every list up to its working size, the second is
    // counted. Each starts with the cars back in place and every node held again.
    int heldAfter = 0;
    auto run = [&] {
        for (int k = 0; k < 2; ++k) {
            Rigidbody* rb = cars[k]->vehicleRigidbody.get();
            rb->SetPosition(starts[k]);
            rb->SetRotation(Quaternion::identity());
            rb->SetVelocity(Vector3(0, 0, 8));
            rb->SetAngularVelocity(Vector3::zero());
            int i = 0;
            for (Rigidbody* n : cars[k]->gameObject()->GetComponentsInChildren<Rigidbody>()) {
                if (n == rb) continue;
                n->SetPosition(rb->position() + Vector3(i % 2 ? 0.6f : -0.6f, 0.3f, i < 2 ? 1.6f : -1.6f));
                n->SetVelocity(Vector3(0, 0, 8));
                if (!n->GetComponent<ConfigurableJoint>()) HoldNode(*n->gameObject(), rb, i < 2);
                ++i;
            }
            cars[k]->input.enabled = false;
            cars[k]->input.SetThrottle(1);
        }
        Frames(5);
        const long before = g_allocations.load();
        Frames(150);
        const long counted = g_allocations.load() - before;
        heldAfter = 0;
        for (int k = 0; k < 2; ++k)
            heldAfter += static_cast<int>(cars[k]->gameObject()->GetComponentsInChildren<ConfigurableJoint>().size());
        return counted;
    };
    run();
    EXPECT_GT(cars[0]->transform()->position().z, 8.0f) << "car A reached the wall";
    run();  // a second warm-up: the pile-up's contacts peak a little differently each time
    const long counted = run();
    EXPECT_EQ(counted, 0) << "allocations in 150 frames of driving and crashing";
    EXPECT_GT(cars[0]->transform()->position().z, 8.0f);
    EXPECT_GT(cars[1]->transform()->position().z, cars[0]->transform()->position().z - 4.5f) << "car B ran into A";
    EXPECT_LT(heldAfter, 8) << "a front node came loose";
    auto* followerA = cars[0]->GetComponent<HullFollower>();
    EXPECT_GT(followerA->near, 150) << "the car found what is around it";
    EXPECT_GT(followerA->knocks + cars[1]->GetComponent<HullFollower>()->knocks, 2) << "the cars knocked";
    EXPECT_GT(engine->GetModule<RenderModule>()->stats().particles, 0) << "particles were drawn";
    EXPECT_TRUE(cars[2]->IsParkedAsleep());
}
