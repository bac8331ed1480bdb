#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box, Circle, Point };
enum class ParticleSystemRenderMode { Billboard, Stretch, HorizontalBillboard, VerticalBillboard };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// A value that is either fixed (min == max) or random between two values for each particle.
struct MinMaxFloat {
    float min = 1;
    float max = 1;
    template <class V> void Fields(V& v) { v("min", min); v("max", max); }
};

// A colour that is random between two colours (per channel blend, one random number).
struct MinMaxColor {
    Color min = Color::white();
    Color max = Color::white();
    template <class V> void Fields(V& v) { v("min", min); v("max", max); }
};

// Piecewise-linear curve over a particle's life: keys (x = life fraction 0..1, y = value),
// sorted by x; no keys reads as 1.
struct LifetimeCurve {
    std::vector<Vector2> keys;
    float Evaluate(float t) const;
    template <class V> void Fields(V& v) { v("keys", keys); }
};

// Colour over a particle's life: keys of (time 0..1, colour), sorted by time; no keys is white.
struct LifetimeGradient {
    struct Key {
        float time = 0;
        Color color = Color::white();
        template <class V> void Fields(V& v) { v("time", time); v("color", color); }
    };
    std::vector<Key> keys;
    Color Evaluate(float t) const;
    template <class V> void Fields(V& v) { v("keys", keys); }
};

// A one-off emission at a time of the cycle, repeated `cycles` times every `interval` seconds.
struct ParticleBurst {
    float time = 0;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;
    float probability = 1;
    template <class V> void Fields(V& v) {
        v("time", time); v("count", count); v("cycles", cycles); v("interval", interval); v("probability", probability);
    }
};

// Particles simulated on the CPU and drawn as camera-facing quads: sparks, smoke, flames, glass and
// debris. A system plays for `duration` seconds (looping or not), emitting at a rate and in bursts
// from a shape; each particle lives, moves, falls, turns, grows and changes colour over its life.
// Particles live in the system's own space (they follow it) or in world space (left behind).
// The live count is capped by maxParticles times the quality level's particle budget.
class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem, Component)
public:
    struct MainModule {
        float duration = 5;  // seconds of one cycle
        bool loop = true;
        float startDelay = 0;
        MinMaxFloat startLifetime{5, 5};  // seconds
        MinMaxFloat startSpeed{5, 5};     // metres per second along the shape's direction
        MinMaxFloat startSize{1, 1};      // metres
        MinMaxFloat startRotation{0, 0};  // degrees about the view axis
        MinMaxColor startColor;
        float gravityModifier = 0;        // times the world gravity (9.81 m/s² down)
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
        template <class V> void Fields(V& v) {
            v("duration", duration); v("loop", loop); v("startDelay", startDelay); v("startLifetime", startLifetime);
            v("startSpeed", startSpeed); v("startSize", startSize); v("startRotation", startRotation);
            v("startColor", startColor); v("gravityModifier", gravityModifier); v("simulationSpace", simulationSpace);
            v("simulationSpeed", simulationSpeed); v("useUnscaledTime", useUnscaledTime); v("playOnAwake", playOnAwake);
            v("maxParticles", maxParticles);
        }
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxFloat rateOverTime{10, 10};  // particles per second
        float rateOverTimeMultiplier = 1;
        float rateOverDistance = 0;         // particles per metre the system moves
        std::vector<ParticleBurst> bursts;
        template <class V> void Fields(V& v) {
            v("enabled", enabled); v("rateOverTime", rateOverTime);
            v("rateOverTimeMultiplier", rateOverTimeMultiplier); v("rateOverDistance", rateOverDistance); v("bursts", bursts);
        }
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1;           // metres (sphere, hemisphere, cone base, circle)
        float angle = 25;           // cone opening from its axis, degrees
        Vector3 boxSize{1, 1, 1};
        bool randomDirection = false;
        template <class V> void Fields(V& v) {
            v("enabled", enabled); v("shapeType", shapeType); v("radius", radius); v("angle", angle);
            v("boxSize", boxSize); v("randomDirection", randomDirection);
        }
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        LifetimeGradient color;
        template <class V> void Fields(V& v) { v("enabled", enabled); v("color", color); }
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        LifetimeCurve size;
        template <class V> void Fields(V& v) { v("enabled", enabled); v("size", size); }
    };
    struct RotationOverLifetimeModule {
        bool enabled = false;
        MinMaxFloat angularVelocity{0, 0};  // degrees per second
        template <class V> void Fields(V& v) { v("enabled", enabled); v("angularVelocity", angularVelocity); }
    };
    struct LimitVelocityOverLifetimeModule {
        bool enabled = false;
        float drag = 0;  // share of the speed lost per second
        template <class V> void Fields(V& v) { v("enabled", enabled); v("drag", drag); }
    };

    // One live particle (position and velocity in the simulation space).
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        float rotation = 0;         // degrees
        float angularVelocity = 0;  // degrees per second
        Color color = Color::white();
    };

    ~ParticleSystem() override;

    // Registered fields.
    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    RotationOverLifetimeModule rotationOverLifetime;
    LimitVelocityOverLifetimeModule limitVelocityOverLifetime;
    std::shared_ptr<Material> material;  // drawn with this (a particle shader)
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    float lengthScale = 2;    // Stretch: length in sizes
    float velocityScale = 0;  // Stretch: extra length per m/s
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;

    // Starts (or resumes) playing; children's systems too when asked.
    void Play(bool withChildren = true);
    // Stops emitting; with StopEmittingAndClear the live particles go as well.
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Freezes time (particles stay where they are) until Play.
    void Pause(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // Emits count particles now, playing or not (capped by the budget).
    void Emit(int count);
    // Advances the system by seconds (the engine calls it every frame with the frame time).
    void Simulate(float seconds);

    // Playing: started and not stopped; a non-looping system that finished emitting still plays
    // until its last particle is gone.
    bool isPlaying() const { return playing_ || (finishing_ && !particles_.empty()); }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !isPlaying() && !paused_ && particles_.empty(); }
    // Playing and still within its emitting time.
    bool isEmitting() const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    // The most particles that may live at once at the current quality level (>= 1).
    int particleBudget() const;
    const std::vector<Particle>& particles() const { return particles_; }
    // World position of particle i.
    Vector3 WorldPosition(const Particle& p) const;

    // World box around the live particles (sizes included).
    Bounds bounds() const;
    // The quads of the live particles facing a camera, in world space (rebuilt per call).
    const Mesh* BuildBillboards(const Vector3& cameraPosition, const Quaternion& cameraRotation);
    // Makes room now for the most particles the system holds at once (see workingRoom) and for
    // their quads, so playing and drawing it later reuses that room. A system does this when it
    // wakes; parts call it for systems that wait switched off (a window's glass shower).
    void ReserveRoom();
    // Particles the system makes room for: a small system's whole budget (up to 128 at the
    // current quality level); a larger one's bursts and rate over its particles' longest life,
    // at least 64 and at most its budget.
    int workingRoom() const;

    // Every particle system on an active object (engine use).
    static const std::vector<ParticleSystem*>& liveSystems();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <typename F> void ForSelfAndChildren(bool withChildren, F&& fn);
    void EmitOne(const Matrix4x4& toSim);
    float Between(const MinMaxFloat& r);
    Matrix4x4 SpawnMatrix() const;

    std::vector<Particle> particles_;
    Random random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool finishing_ = false;
    float time_ = 0;
    float delayLeft_ = 0;
    float rateDebt_ = 0;
    float distanceDebt_ = 0;
    int cycle_ = 0;
    std::vector<int> burstsDone_;  // per burst: repetitions done in this cycle
    Vector3 lastPosition_;
    bool hasLastPosition_ = false;
    std::shared_ptr<Mesh> billboards_;
    std::size_t billboardRoom_ = 0;  // particles the mesh has room for
    int registrySlot_ = -1;
};

} // namespace engine
