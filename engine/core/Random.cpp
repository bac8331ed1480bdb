/*
 * Generates 32-bit random words from four words of state and shapes them into floats, ranges,
 * points and rotations. Shaped values are all drawn through NextU32, so the seed and the sequence
 * of calls decide the results. The static functions forward to one shared instance, where each
 * draw moves the sequence on for later callers.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
std::uint32_t SplitMix(std::uint32_t& state) {
    std::uint32_t z = (state += 0x9e3779b9u);
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    return z ^ (z >> 16);
}
} // namespace

Random::Random(std::uint32_t seed) { Seed(seed); }

void Random::Seed(std::uint32_t seed) {
    std::uint32_t st = seed;
    // The mixer maps different states to different words, so at most one of the four is zero; an
    // all-zero state would yield zeros forever.
    for (auto& s : s_) s = SplitMix(st);
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

// The top 24 bits fit a float exactly; the largest value, 16777215, divides to 1.
float Random::NextValue() { return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::NextRange(float min, float max) { return min + (max - min) * NextValue(); }

int Random::NextRange(int min, int max) {
    if (max <= min) return min;
    // For 3 and 7 the span is 4, so remainders 0 to 3 give 3 to 6.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return min + static_cast<int>(NextU32() % span);
}

Vector3 Random::NextInsideUnitSphere() {
    for (;;) {
        Vector3 p(NextRange(-1.f, 1.f), NextRange(-1.f, 1.f), NextRange(-1.f, 1.f));
        // Rejection keeps the points uniform: those in the cube's corners are thrown away and
        // redrawn, about half of the tries.
        if (p.sqrMagnitude() <= 1.f) return p;
    }
}

Vector3 Random::NextOnUnitSphere() {
    for (;;) {
        Vector3 p = NextInsideUnitSphere();
        // Points within 0.01 of the centre are redrawn, as normalizing a tiny vector loses
        // precision or divides by zero.
        if (p.sqrMagnitude() > 1e-4f) return p.normalized();
    }
}

Vector2 Random::NextInsideUnitCircle() {
    for (;;) {
        Vector2 p(NextRange(-1.f, 1.f), NextRange(-1.f, 1.f));
        if (p.sqrMagnitude() <= 1.f) return p;
    }
}

Quaternion Random::NextRotation() {
    // Uniform over rotations (Shoemake).
    const float u1 = NextValue(), u2 = NextValue() * 2 * Mathf::PI, u3 = NextValue() * 2 * Mathf::PI;
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).normalized();
}

Random& Random::Shared() {
    static Random r(kSharedStartSeed);
    return r;
}
void Random::InitState(std::uint32_t seed) { Shared().Seed(seed); }
float Random::value() { return Shared().NextValue(); }
float Random::Range(float min, float max) { return Shared().NextRange(min, max); }
int Random::Range(int min, int max) { return Shared().NextRange(min, max); }
Vector3 Random::insideUnitSphere() { return Shared().NextInsideUnitSphere(); }
Vector3 Random::onUnitSphere() { return Shared().NextOnUnitSphere(); }
Vector2 Random::insideUnitCircle() { return Shared().NextInsideUnitCircle(); }
Quaternion Random::rotation() { return Shared().NextRotation(); }

} // namespace engine
