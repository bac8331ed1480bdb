#pragma once
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// A seedable random source (xoshiro128**). The static functions use one shared source that
// InitState reseeds; instances are independent streams.
class Random {
public:
    explicit Random(std::uint32_t seed = 12345);
    void Seed(std::uint32_t seed);

    std::uint32_t NextU32();
    // [0, 1].
    float NextValue();
    // Float in [min, max].
    float NextRange(float min, float max);
    // Int in [min, max) (min when max <= min).
    int NextRange(int min, int max);
    Vector3 NextInsideUnitSphere();
    Vector3 NextOnUnitSphere();
    Vector2 NextInsideUnitCircle();
    Quaternion NextRotation();

    // Shared source.
    static constexpr std::uint32_t kSharedStartSeed = 0x5eed;  // the shared source's seed at start
    static void InitState(std::uint32_t seed);
    static float value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();
    static Random& Shared();

private:
    std::uint32_t s_[4];
};

} // namespace engine
