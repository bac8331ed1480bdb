/*
 * Emits, moves and builds the geometry of particles. Enabled systems stand in a registry that
 * ParticleModule walks once per frame to call Simulate, which first ages and moves the existing
 * particles and then adds new ones by rate, distance and bursts through EmitOne. Play, Stop and
 * Pause mainly set the flags and clocks that Simulate reads. BuildBillboards turns the particle
 * list into a world-space mesh for one camera. particleBudget limits how many particles emission
 * may reach, and ReserveRoom sizes the lists and the mesh ahead of time.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/assets/AssetCodec.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/ParticleModule.h"
#include "engine/render/RenderQuality.h"

namespace engine {

template <> struct EnumNames<ParticleSystemSimulationSpace> {
    static std::vector<std::string> names() { return {"Local", "World"}; }
};
template <> struct EnumNames<ParticleSystemShapeType> {
    static std::vector<std::string> names() { return {"Sphere", "Hemisphere", "Cone", "Box", "Circle", "Point"}; }
};
template <> struct EnumNames<ParticleSystemRenderMode> {
    static std::vector<std::string> names() { return {"Billboard", "Stretch", "HorizontalBillboard", "VerticalBillboard"}; }
};

ENGINE_REGISTER(ParticleSystem) {
    t.Field("main", &ParticleSystem::main);
    t.Field("emission", &ParticleSystem::emission);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime);
    t.Field("limitVelocityOverLifetime", &ParticleSystem::limitVelocityOverLifetime);
    t.Field("material", &ParticleSystem::material);
    t.Field("renderMode", &ParticleSystem::renderMode);
    t.Field("lengthScale", &ParticleSystem::lengthScale);
    t.Field("velocityScale", &ParticleSystem::velocityScale);
    t.Field("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed);
    t.Field("randomSeed", &ParticleSystem::randomSeed);
}

namespace {
// Holds plain pointers without owning them, so a system has to leave the list before it is
// destroyed.
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> r;
    return r;
}
constexpr float kGravity = 9.81f;
} // namespace

// Keys are (time, value) pairs and must be in ascending time. Before the first and after the last
// key the end value holds, and an empty curve gives 1, which leaves a multiplied size unchanged.
// With keys (0, 1) and (0.5, 0), t = 0.25 gives 0.5.
float LifetimeCurve::Evaluate(float t) const {
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().x) return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].x) {
            const Vector2& a = keys[i - 1];
            const Vector2& b = keys[i];
            const float span = b.x - a.x;
            // Two keys at practically the same time form a step; taking the later value avoids
            // dividing by almost zero.
            return span > 1e-6f ? Mathf::LerpUnclamped(a.y, b.y, (t - a.x) / span) : b.y;
        }
    }
    return keys.back().y;
}

// Works like LifetimeCurve::Evaluate on colours, with keys in ascending time; an empty gradient
// gives white, which leaves the particle's colour as it is when multiplied.
Color LifetimeGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().color;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.time - a.time;
            return span > 1e-6f ? Color::LerpUnclamped(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    return keys.back().color;
}

ParticleSystem::~ParticleSystem() {
    // Leaves the registry if OnDisable has not run yet, so no dangling pointer remains for the
    // module's walk.
    if (registrySlot_ >= 0) OnDisable();
}

const std::vector<ParticleSystem*>& ParticleSystem::liveSystems() { return Registry(); }

void ParticleSystem::Awake() {
    // The module is what calls Simulate each frame. Without a current engine the system still
    // works, but its owner has to call Simulate.
    if (Engine::HasCurrent()) Engine::Current().GetOrAddModule<ParticleModule>();
    ReserveRoom();
}

void ParticleSystem::OnEnable() {
    if (registrySlot_ < 0) {
        registrySlot_ = static_cast<int>(Registry().size());
        Registry().push_back(this);
    }
    // Forgets the old position, so a move made while disabled does not count as distance travelled
    // and emit a trail.
    hasLastPosition_ = false;
    if (main.playOnAwake && !playing_) Play(false);
}

void ParticleSystem::OnDisable() {
    if (registrySlot_ < 0) return;
    auto& r = Registry();
    assert(r[static_cast<std::size_t>(registrySlot_)] == this);
    // Removes in constant time by moving the last system into the freed slot: disabling A in [A,
    // B, C] leaves [C, B] with C at slot 0. When this system is itself the last, the slot is
    // written back to it first, so registrySlot_ must be set to -1 at the end.
    ParticleSystem* last = r.back();
    r[static_cast<std::size_t>(registrySlot_)] = last;
    last->registrySlot_ = registrySlot_;
    r.pop_back();
    registrySlot_ = -1;
}

namespace {
// The systems under the one asked, found again by every call into a list kept at its size (the
// calls run no user code, so none nests inside another).
std::vector<ParticleSystem*> g_family;
} // namespace

template <typename F> void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    gameObject()->GetComponentsInChildren(g_family, true);
    for (ParticleSystem* ps : g_family) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // Resuming from a pause keeps the clock, the debts and the burst counts. A fresh start
        // below resets them but leaves particles that are still alive.
        if (ps.paused_) {
            ps.paused_ = false;
            ps.playing_ = true;
            return;
        }
        if (ps.playing_) return;
        ps.finishing_ = false;
        // While seeded_ stays set, playing again carries on the random sequence instead of
        // repeating it.
        if (!ps.seeded_) {
            ps.random_.Seed(ps.useAutoRandomSeed ? Random::Shared().NextU32() : ps.randomSeed);
            ps.seeded_ = true;
        }
        ps.playing_ = true;
        ps.time_ = 0;
        ps.cycle_ = 0;
        ps.delayLeft_ = std::max(0.0f, ps.main.startDelay);
        ps.rateDebt_ = 0;
        ps.distanceDebt_ = 0;
        ps.burstsDone_.assign(ps.emission.bursts.size(), 0);
        ps.hasLastPosition_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        ps.playing_ = false;
        // The pause has to end too, because Simulate returns at once while paused and particles
        // left by a plain stop would hang in place.
        ps.paused_ = false;
        ps.finishing_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // A system with nothing playing and nothing alive is not marked as paused, so the next
        // Play is a fresh start and not a resume.
        if (!ps.playing_ && ps.particles_.empty()) return;
        ps.playing_ = false;
        ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::isEmitting() const {
    if (!playing_) return false;
    // During the start delay time_ stays 0, so a system with a positive duration already counts as
    // emitting.
    return main.loop || time_ < main.duration;
}

int ParticleSystem::particleBudget() const {
    const float share = RenderQuality::ForLevel(QualitySettings::GetQualityLevel()).particleBudget;
    // The quality level scales the limit, rounded to the nearest whole: 25 particles at a share of
    // 0.5 give 13. At least one particle is allowed, even when maxParticles is 0.
    return std::max(1, static_cast<int>(std::lround(std::max(0, main.maxParticles) * share)));
}

float ParticleSystem::Between(const MinMaxFloat& r) {
    // A fixed value draws no random number, so turning a constant into a range shifts all later
    // draws of a seeded system.
    if (r.min == r.max) return r.min;
    return r.min + (r.max - r.min) * random_.NextValue();
}

Matrix4x4 ParticleSystem::SpawnMatrix() const {
    // World particles start at the system's placement; local ones at its origin.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return transform()->localToWorldMatrix();
    return Matrix4x4::identity();
}

// Picks a start point and direction in the system's own axes, with z as forward, and takes both
// through toSim into simulation space. A disabled shape and Point both start at the origin heading
// forward. The caller checks the budget.
void ParticleSystem::EmitOne(const Matrix4x4& toSim) {
    Vector3 pos = Vector3::zero();
    Vector3 dir = Vector3::forward();
    if (shape.enabled) {
        switch (shape.shapeType) {
        case ParticleSystemShapeType::Sphere:
            pos = random_.NextInsideUnitSphere() * shape.radius;
            // Particles fly away from the centre; a point almost at the centre has no usable
            // direction, so a random one is drawn.
            dir = pos.sqrMagnitude() > 1e-12f ? pos.normalized() : random_.NextOnUnitSphere();
            break;
        case ParticleSystemShapeType::Hemisphere: {
            pos = random_.NextInsideUnitSphere() * shape.radius;
            // Folding the back half forward keeps the even spread of the sphere without drawing
            // again.
            pos.z = std::fabs(pos.z);
            dir = pos.sqrMagnitude() > 1e-12f ? pos.normalized() : Vector3::forward();
            break;
        }
        case ParticleSystemShapeType::Cone: {
            const Vector2 c = random_.NextInsideUnitCircle();
            pos = Vector3(c.x, c.y, 0) * shape.radius;
            // The lean grows with the distance from the axis: at 45 degrees the spread is 1, so a
            // rim point (1, 0) heads along (1, 0, 1) while the centre goes straight ahead. The
            // limit of 89 stays clear of the tangent's jump at 90. Using c and not pos keeps the
            // spread even with radius 0.
            const float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
            dir = Vector3(c.x * spread, c.y * spread, 1.0f).normalized();
            break;
        }
        case ParticleSystemShapeType::Box:
            pos = Vector3((random_.NextValue() - 0.5f) * shape.boxSize.x, (random_.NextValue() - 0.5f) * shape.boxSize.y,
                          (random_.NextValue() - 0.5f) * shape.boxSize.z);
            dir = Vector3::forward();
            break;
        case ParticleSystemShapeType::Circle: {
            const Vector2 c = random_.NextInsideUnitCircle();
            pos = Vector3(c.x, c.y, 0) * shape.radius;
            dir = pos.sqrMagnitude() > 1e-12f ? pos.normalized() : Vector3::right();
            break;
        }
        case ParticleSystemShapeType::Point:
            break;
        }
        if (shape.randomDirection) dir = random_.NextOnUnitSphere();
    }
    Particle p;
    p.position = toSim.MultiplyPoint3x4(pos);
    const Vector3 simDir = toSim.MultiplyVector(dir);
    const float len = simDir.magnitude();
    // Dividing by the length takes out the object's scale, so an object scaled by 3 does not
    // triple startSpeed. A scale that flattens the direction to zero falls back to forward.
    p.velocity = (len > 1e-12f ? simDir / len : Vector3::forward()) * Between(main.startSpeed);
    // The floor keeps the division of age by lifetime in BuildBillboards finite.
    p.lifetime = std::max(0.001f, Between(main.startLifetime));
    p.size = std::max(0.0f, Between(main.startSize));
    p.rotation = Between(main.startRotation);
    p.angularVelocity = rotationOverLifetime.enabled ? Between(rotationOverLifetime.angularVelocity) : 0.0f;
    // One random number serves all channels, so the colour lies on the line between min and max
    // instead of mixing channels freely.
    p.color = Color::Lerp(main.startColor.min, main.startColor.max, random_.NextValue());
    if (particles_.size() == particles_.capacity()) {
        // Room in few steps (systems start and grow in the middle of a crash): at least 64, and a
        // small system's whole budget at once.
        const std::size_t budget = static_cast<std::size_t>(particleBudget());
        // Capacity doubles up to the budget: with a budget of 1000 it goes 64, 128, 256, 512,
        // 1000, and a budget of 50 is reserved in one step. The size + 1 below covers a budget
        // that no longer exceeds the current size.
        const std::size_t room = std::min(budget, std::max<std::size_t>(64, 2 * particles_.capacity()));
        particles_.reserve(std::max(particles_.size() + 1, room));
    }
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Emit may come before the first Play, so it seeds as well; otherwise the seed settings would
    // not apply to these particles.
    if (!seeded_) {
        random_.Seed(useAutoRandomSeed ? Random::Shared().NextU32() : randomSeed);
        seeded_ = true;
    }
    // The room is negative when a lower quality level has cut the budget below the living count;
    // the loop then adds nothing and no particle is removed.
    const int room = particleBudget() - particleCount();
    const int n = std::min(count, room);
    const Matrix4x4 m = SpawnMatrix();
    for (int i = 0; i < n; ++i) EmitOne(m);
}

void ParticleSystem::Simulate(float seconds) {
    if (paused_ || seconds <= 0) return;
    const float dt = seconds * std::max(0.0f, main.simulationSpeed);
    if (dt <= 0) return;

    // Age, move and drop the particles.
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    Vector3 gravity(0, -kGravity * main.gravityModifier, 0);
    // Local particles are later transformed by the object, so gravity is taken through the inverse
    // first and they still fall along world down when the object is turned.
    if (local) gravity = transform()->InverseTransformVector(gravity);
    // drag is the share of speed lost in this step: drag 2 over 0.1 seconds keeps 0.8 of it. The
    // clamp stops a long step from reversing the velocity.
    const float drag = limitVelocityOverLifetime.enabled ? Mathf::Clamp01(limitVelocityOverLifetime.drag * dt) : 0.0f;
    // Survivors are moved down over the dead in the same list, which keeps their order and needs
    // no second list. w never passes i, so no unread particle is overwritten.
    std::size_t w = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so the new speed already counts in this step.
        p.velocity += gravity * dt;
        if (drag > 0) p.velocity *= 1.0f - drag;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);
    if (particles_.empty()) finishing_ = false;

    // A stopped system gets this far, which lets its remaining particles live out their time
    // without new ones. Particles emitted below start to age and move at the next call.
    if (!playing_) return;

    // Emission.
    float t = dt;
    if (delayLeft_ > 0) {
        // Only the time left over after the delay emits: with 0.1 of the delay left and a step of
        // 0.25, 0.15 goes on to emission. Returning while still waiting also leaves
        // hasLastPosition_ unset, so movement during the delay emits nothing.
        const float used = std::min(delayLeft_, t);
        delayLeft_ -= used;
        t -= used;
        if (t <= 0) return;
    }
    // The floor also guarantees that the cycle loop below makes progress, as each pass takes one
    // duration off `after`.
    const float duration = std::max(0.01f, main.duration);
    const Matrix4x4 m = SpawnMatrix();
    const int budget = particleBudget();
    auto emit = [&](int n) {
        // Particles beyond the budget are dropped, not kept for later: the debts and burst counts
        // have already been settled when emit runs.
        const int room = budget - particleCount();
        for (int i = 0; i < std::min(n, room); ++i) EmitOne(m);
    };
    const float before = time_;
    float after = time_ + t;
    if (emission.enabled) {
        // Fractions of a particle carry over between steps: a rate of 10 with steps of 0.016 adds
        // 0.16 each time, so the seventh step reaches 1.12, emits one and keeps 0.12. Without
        // looping only time before the end counts: from 0.95 with a step of 0.1 and duration 1,
        // just 0.05 does.
        rateDebt_ += std::max(0.0f, Between(emission.rateOverTime) * emission.rateOverTimeMultiplier) * std::min(t, std::max(0.0f, (main.loop ? after : std::min(after, duration)) - before));
        const int n = static_cast<int>(rateDebt_);
        rateDebt_ -= static_cast<float>(n);
        emit(n);
        if (emission.rateOverDistance > 0) {
            const Vector3 here = transform()->position();
            // Distance is measured in world space and carries its fraction like the rate: at 2 per
            // unit, two moves of 0.3 add up to 1.2, which emits one and keeps 0.2.
            if (hasLastPosition_) distanceDebt_ += Vector3::Distance(here, lastPosition_) * emission.rateOverDistance;
            const int k = static_cast<int>(distanceDebt_);
            distanceDebt_ -= static_cast<float>(k);
            emit(k);
        }
    }
    // The position is followed even with emission off, so switching it on again does not emit for
    // the whole way travelled meanwhile.
    lastPosition_ = transform()->position();
    hasLastPosition_ = true;

    // Bursts: each repetition fires once per cycle when the cycle clock passes its time.
    if (burstsDone_.size() != emission.bursts.size()) burstsDone_.assign(emission.bursts.size(), 0);
    // Each pass handles one cycle up to its end or up to `after`. With duration 1 and `after` at
    // 2.3, the passes stop at 1, 1 and 0.3, so a long step still fires the bursts of every cycle
    // it crosses, and time_ ends at 0.3.
    while (true) {
        const float to = std::min(after, duration);
        if (emission.enabled) {
            for (std::size_t b = 0; b < emission.bursts.size(); ++b) {
                const ParticleBurst& burst = emission.bursts[b];
                const int cycles = std::max(1, burst.cycles);
                // burstsDone_ gives the next repetition's time: a burst at 0.5 with 3 cycles and
                // interval 0.2 is due at 0.5, 0.7 and 0.9, so a first step reaching 0.75 fires
                // two. Repetitions due after the duration do not fire in that cycle.
                while (burstsDone_[b] < cycles && burst.time + burstsDone_[b] * std::max(0.0f, burst.interval) <= to) {
                    // Counted before the probability is tried, so a repetition that loses the draw
                    // is used up and not tried again next frame.
                    ++burstsDone_[b];
                    if (burst.probability >= 1 || random_.NextValue() < burst.probability) emit(burst.count);
                }
            }
        }
        if (after < duration) break;
        if (!main.loop) {
            // Done emitting; it counts as playing until its last particle is gone.
            playing_ = false;
            finishing_ = !particles_.empty();
            time_ = duration;
            return;
        }
        ++cycle_;
        after -= duration;
        std::fill(burstsDone_.begin(), burstsDone_.end(), 0);
    }
    time_ = after;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
    return transform()->TransformPoint(p.position);
}

// Boxes the particle centres in world space, then widens the box by one margin taken from the
// largest size and, for Stretch, the longest tail. An empty system gives a box of zero size at its
// own position.
Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return Bounds{transform()->position(), Vector3::zero()};
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4 m = local ? transform()->localToWorldMatrix() : Matrix4x4::identity();
    Vector3 lo = m.MultiplyPoint3x4(particles_[0].position), hi = lo;
    float maxSize = 0;
    for (const Particle& p : particles_) {
        const Vector3 w = m.MultiplyPoint3x4(p.position);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
        maxSize = std::max(maxSize, p.size);
    }
    if (sizeOverLifetime.enabled)
        for (const Vector2& k : sizeOverLifetime.size.keys) maxSize = std::max(maxSize, maxSize * k.y);
    float stretch = 0;
    if (renderMode == ParticleSystemRenderMode::Stretch) {
        float maxSpeed = 0;
        for (const Particle& p : particles_) maxSpeed = std::max(maxSpeed, p.velocity.magnitude());
        stretch = maxSize * lengthScale + maxSpeed * velocityScale;
    }
    Bounds b = Bounds::FromMinMax(lo, hi);
    b.Expand(maxSize + stretch);
    return b;
}

namespace {
// Billboard building's scratch, shared by every system (the renderer builds them one at a time):
// it grows once to the largest system's room, and each system keeps only its mesh.
struct BillboardScratch {
    std::vector<std::uint32_t> order;
    std::vector<float> depth;
    std::vector<Vector3> verts;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<int> tris;

    // A particle needs four corners and two triangles, hence four vertices and six indices.
    void Reserve(std::size_t particles) {
        order.reserve(particles);
        depth.reserve(particles);
        verts.reserve(particles * 4);
        uvs.reserve(particles * 4);
        colors.reserve(particles * 4);
        tris.reserve(particles * 6);
    }
};
BillboardScratch& Scratch() {
    static BillboardScratch s;
    return s;
}
constexpr int kSmallSystem = 128;  // particles; a system up to this budget gets all of it at once
constexpr int kLeastRoom = 64;
} // namespace

// Estimates how many particles live at once, to size memory and not to limit emission; Emit calls
// and distance emission are not counted, and EmitOne grows the list when needed. At a budget of
// 1000, rate 50, life 2 and one burst of 30 in a looping 5-second system give 100 + 30, so room
// for 131.
int ParticleSystem::workingRoom() const {
    const int budget = particleBudget();
    if (budget <= kSmallSystem) return budget;
    // What the system's own emission keeps alive at once: its rate over the longest life, and
    // its bursts, once per cycle that the longest life spans.
    const float life = std::max(main.startLifetime.min, main.startLifetime.max);
    double live = 0;
    if (emission.enabled) {
        const float rate = std::max(emission.rateOverTime.min, emission.rateOverTime.max) * emission.rateOverTimeMultiplier;
        live += std::max(0.0f, rate) * std::max(0.0f, life);
        // A looping system can have bursts of several cycles alive together: life 12 over duration
        // 5 counts floor(2.4) + 1 = 3 cycles.
        const double cycles = main.loop ? std::floor(std::max(0.0f, life) / std::max(0.01f, main.duration)) + 1 : 1;
        for (const ParticleBurst& b : emission.bursts) live += std::max(0, b.count) * std::max(1, b.cycles) * cycles;
    }
    const double room = std::max<double>(kLeastRoom, std::ceil(live) + 1);
    return static_cast<int>(std::min<double>(budget, room));
}

void ParticleSystem::ReserveRoom() {
    const std::size_t room = static_cast<std::size_t>(workingRoom());
    // The capacity may end up above the room asked for, so everything after this is sized by the
    // real capacity; BuildBillboards compares against that same number.
    if (particles_.capacity() < room) particles_.reserve(room);
    burstsDone_.reserve(emission.bursts.size());
    Scratch().Reserve(particles_.capacity());
    if (!billboards_) {
        billboards_ = std::make_shared<Mesh>();
        billboards_->SetName(gameObject()->name + " particles");
        billboards_->MarkDynamic();
        billboards_->SetSubMeshCount(1);
    }
    billboardRoom_ = particles_.capacity();
    billboards_->Reserve(billboardRoom_ * 4, billboardRoom_ * 6);
}

const Mesh* ParticleSystem::BuildBillboards(const Vector3& camPos, const Quaternion& camRot) {
    // Room for every particle the list can hold: made when the system woke, and again each time
    // the particles outgrew it.
    BillboardScratch& scratch = Scratch();
    // The scratch is shared and the mesh is not, so both are compared with the particle capacity.
    if (!billboards_ || billboardRoom_ < particles_.capacity() || scratch.order.capacity() < particles_.capacity())
        ReserveRoom();
    const std::size_t n = particles_.size();
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4 toWorld = local ? transform()->localToWorldMatrix() : Matrix4x4::identity();

    // Far to near, so blended particles overlap correctly.
    std::vector<std::uint32_t>& order = scratch.order;
    std::vector<float>& depth = scratch.depth;
    order.resize(n);
    depth.resize(n);
    const Vector3 fwd = camRot * Vector3::forward();
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
        // Depth is measured along the view direction, not as distance from the camera, and is
        // negative behind it.
        depth[i] = Vector3::Dot(toWorld.MultiplyPoint3x4(particles_[i].position) - camPos, fwd);
    }
    // Sorting indices leaves particles_ in its own order, and the order for one camera does not
    // disturb the next.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return depth[a] > depth[b]; });

    std::vector<Vector3>& verts = scratch.verts;
    std::vector<Vector2>& uvs = scratch.uvs;
    std::vector<Color>& colors = scratch.colors;
    std::vector<int>& tris = scratch.tris;
    verts.clear();
    uvs.clear();
    colors.clear();
    tris.clear();
    const Vector3 camRight = camRot * Vector3::right(), camUp = camRot * Vector3::up();
    for (std::uint32_t idx : order) {
        const Particle& p = particles_[idx];
        // Simulate drops a particle once its age reaches its lifetime, so after a step this stays
        // below 1.
        const float life = p.age / p.lifetime;
        const float size = p.size * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(life) : 1.0f);
        // Skipped particles add no vertices, which is why each quad takes its base from
        // verts.size() and not from the particle's place in the order.
        if (size <= 0) continue;
        Color c = p.color;
        if (colorOverLifetime.enabled) c = c * colorOverLifetime.color.Evaluate(life);
        const Vector3 center = toWorld.MultiplyPoint3x4(p.position);
        Vector3 right, up;
        const float h = size * 0.5f;
        switch (renderMode) {
        case ParticleSystemRenderMode::Stretch: {
            const Vector3 v = toWorld.MultiplyVector(p.velocity);
            const float speed = v.magnitude();
            const Vector3 along = speed > 1e-5f ? v / speed : camUp;
            // The side is at right angles to both the flight and the line of sight, which turns
            // the flat of the streak to the camera. Flying straight at the camera leaves no such
            // direction, so camRight is used.
            Vector3 side = Vector3::Cross(along, center - camPos);
            side = side.sqrMagnitude() > 1e-12f ? side.normalized() : camRight;
            // Size 0.2 with lengthScale 2 and speed 5 with velocityScale 0.1 give 0.4 + 0.5 = 0.9.
            // The middle then lies 0.45 behind the particle, and the front edge falls exactly on
            // it.
            const float len = size * lengthScale + speed * velocityScale;
            // Head at the particle, tail behind it along the velocity.
            up = along * (len * 0.5f);
            right = side * h;
            const Vector3 mid = center - along * (len * 0.5f);
            const int base = static_cast<int>(verts.size());
            verts.push_back(mid - right - up);
            verts.push_back(mid + right - up);
            verts.push_back(mid + right + up);
            verts.push_back(mid - right + up);
            for (int k = 0; k < 4; ++k) colors.push_back(c);
            uvs.push_back({0, 0});
            uvs.push_back({1, 0});
            uvs.push_back({1, 1});
            uvs.push_back({0, 1});
            const int q[6] = {base, base + 2, base + 1, base, base + 3, base + 2};
            tris.insert(tris.end(), q, q + 6);
            // Goes on to the next particle, as the quad is complete and rotation does not apply to
            // streaks.
            continue;
        }
        case ParticleSystemRenderMode::HorizontalBillboard:
            // Lies flat in the world's xz plane, whatever way the camera looks.
            right = Vector3::right() * h;
            up = Vector3::forward() * h;
            break;
        case ParticleSystemRenderMode::VerticalBillboard: {
            // Stays upright and turns only about the world's y axis towards the camera. Seen from
            // straight above or below the cross product vanishes, so camRight takes over.
            Vector3 r = Vector3::Cross(Vector3::up(), center - camPos);
            r = r.sqrMagnitude() > 1e-12f ? r.normalized() : camRight;
            right = r * h;
            up = Vector3::up() * h;
            break;
        }
        default:
            right = camRight * h;
            up = camUp * h;
            break;
        }
        if (p.rotation != 0) {
            const float a = p.rotation * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
            // Turns the quad within its own plane, in degrees: at 90, right becomes up and up
            // becomes -right. Both new axes need the old pair, so they are computed before either
            // is replaced.
            const Vector3 r2 = right * cs + up * sn;
            const Vector3 u2 = up * cs - right * sn;
            right = r2;
            up = u2;
        }
        const int base = static_cast<int>(verts.size());
        verts.push_back(center - right - up);
        verts.push_back(center + right - up);
        verts.push_back(center + right + up);
        verts.push_back(center - right + up);
        for (int k = 0; k < 4; ++k) colors.push_back(c);
        uvs.push_back({0, 0});
        uvs.push_back({1, 0});
        uvs.push_back({1, 1});
        uvs.push_back({0, 1});
        // Clockwise seen from the camera.
        const int q[6] = {base, base + 3, base + 2, base, base + 2, base + 1};
        tris.insert(tris.end(), q, q + 6);
    }
    // The vertices are already in world space, so the object's matrix must not be applied again.
    // The returned pointer belongs to this system, and its next build for another camera
    // overwrites the contents.
    billboards_->SetVertices(verts);
    billboards_->SetUVs(uvs);
    billboards_->SetColors(colors);
    billboards_->SetTriangles(tris, 0, false);
    return billboards_.get();
}

} // namespace engine
