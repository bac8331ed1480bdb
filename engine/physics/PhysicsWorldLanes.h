#pragma once
// Four-lane float helpers for the solver's rows (engine/physics only): each lane does the same
// float operation as Bullet's scalar btVector3, btMatrix3x3 and btQuaternion code, so results
// stay bit for bit the same.
#include <btBulletDynamicsCommon.h>

#include <cstring>

namespace engine::lanes {

static_assert(sizeof(btScalar) == sizeof(float) && sizeof(btVector3) == 4 * sizeof(float), "rows are solved in float lanes");

// Four float lanes (the compiler's vector type: SSE, NEON or plain floats); a vector's x, y, z
// sit in lanes 0-2 (Bullet does not align its vectors on every platform: loads are unaligned).
using F4 = float __attribute__((vector_size(16)));

// A vector's four floats (w included).
inline F4 Load(const btVector3& v) {
    F4 r;
    std::memcpy(&r, v.m_floats, sizeof r);
    return r;
}
// Stores x, y and z only (x and y as one 8-byte store; no round trip through memory for z).
inline void Store3(btVector3& v, F4 x) {
    std::memcpy(v.m_floats, &x, 2 * sizeof(float));
    v.m_floats[2] = x[2];
}
// Stores all four lanes.
inline void Store(btVector3& v, F4 x) { std::memcpy(v.m_floats, &x, sizeof x); }
// x in every lane.
inline F4 Splat(float x) { return F4{x, x, x, x}; }
// btVector3::cross in lanes.
inline F4 Cross(F4 a, F4 b) {
    return __builtin_shufflevector(a, a, 1, 2, 0, 3) * __builtin_shufflevector(b, b, 2, 0, 1, 3) -
           __builtin_shufflevector(a, a, 2, 0, 1, 3) * __builtin_shufflevector(b, b, 1, 2, 0, 3);
}
// btQuaternion's product a * b in lanes: x, y, z are ((p + q) + r) - s as in Bullet, and w's
// ((p - q) - r) - s is the same with q and r negated (exact).
inline btQuaternion QMul(const btQuaternion& a, const btQuaternion& b) {
    F4 qa, qb;
    std::memcpy(&qa, static_cast<const btScalar*>(a), sizeof qa);
    std::memcpy(&qb, static_cast<const btScalar*>(b), sizeof qb);
    const F4 wFlip{1, 1, 1, -1};
    const F4 p = Splat(qa[3]) * qb;
    const F4 q = __builtin_shufflevector(qa, qa, 0, 1, 2, 0) * __builtin_shufflevector(qb, qb, 3, 3, 3, 0) * wFlip;
    const F4 r = __builtin_shufflevector(qa, qa, 1, 2, 0, 1) * __builtin_shufflevector(qb, qb, 2, 0, 1, 1) * wFlip;
    const F4 t = __builtin_shufflevector(qa, qa, 2, 0, 1, 2) * __builtin_shufflevector(qb, qb, 1, 2, 0, 2);
    const F4 m = p + q + r - t;
    return btQuaternion(m[0], m[1], m[2], m[3]);
}
// A 3x3 matrix as its columns (lane 3 zero), and its product with a vector in btMatrix3x3's order.
struct Columns {
    F4 c[3];
    explicit Columns(const btMatrix3x3& m) {
        for (int j = 0; j < 3; ++j) c[j] = F4{m[0][j], m[1][j], m[2][j], 0};
    }
    F4 operator*(F4 v) const { return c[0] * Splat(v[0]) + c[1] * Splat(v[1]) + c[2] * Splat(v[2]); }
};

// Four vectors by component: x holds their four x components in order, and so on.
struct Components {
    F4 x, y, z;
};
inline Components Transpose(F4 p1, F4 p2, F4 p3, F4 p4) {
    const F4 lo12 = __builtin_shufflevector(p1, p2, 0, 4, 1, 5);  // x1 x2 y1 y2
    const F4 lo34 = __builtin_shufflevector(p3, p4, 0, 4, 1, 5);
    const F4 hi12 = __builtin_shufflevector(p1, p2, 2, 6, 3, 7);  // z1 z2 . .
    const F4 hi34 = __builtin_shufflevector(p3, p4, 2, 6, 3, 7);
    return {__builtin_shufflevector(lo12, lo34, 0, 1, 4, 5), __builtin_shufflevector(lo12, lo34, 2, 3, 6, 7),
            __builtin_shufflevector(hi12, hi34, 0, 1, 4, 5)};
}
// Components kept in a row or block (16-byte aligned), and back.
inline void Store(btScalar (&t)[3][4], const Components& c) {
    std::memcpy(__builtin_assume_aligned(t[0], 16), &c.x, sizeof c.x);
    std::memcpy(__builtin_assume_aligned(t[1], 16), &c.y, sizeof c.y);
    std::memcpy(__builtin_assume_aligned(t[2], 16), &c.z, sizeof c.z);
}
inline Components Load(const btScalar (&t)[3][4]) {
    Components c;
    std::memcpy(&c.x, __builtin_assume_aligned(t[0], 16), sizeof c.x);
    std::memcpy(&c.y, __builtin_assume_aligned(t[1], 16), sizeof c.y);
    std::memcpy(&c.z, __builtin_assume_aligned(t[2], 16), sizeof c.z);
    return c;
}
// Vector k (0-3) of components kept that way.
inline btVector3 Column(const btScalar (&t)[3][4], int k) { return btVector3(t[0][k], t[1][k], t[2][k]); }

// Four dot products a.b, c.d, e.f, g.h from their lane products p1-p4, side by side, each in
// btVector3::dot's order ((x + y) + z): lane i holds the dot of p(i+1).
inline F4 Dots(F4 p1, F4 p2, F4 p3, F4 p4) {
    const Components t = Transpose(p1, p2, p3, p4);
    return t.x + t.y + t.z;
}
// Their sum a.b + c.d + e.f + g.h, left to right.
inline btScalar SumOfDots(F4 p1, F4 p2, F4 p3, F4 p4) {
    const F4 d = Dots(p1, p2, p3, p4);
    return d[0] + d[1] + d[2] + d[3];
}
// The sum of two dot products the same way.
inline btScalar SumOfDots(F4 p1, F4 p2) {
    const F4 lo = __builtin_shufflevector(p1, p2, 0, 4, 1, 5);  // x1 x2 y1 y2
    const F4 hi = __builtin_shufflevector(p1, p2, 2, 6, 3, 7);  // z1 z2 . .
    const F4 d = lo + __builtin_shufflevector(lo, lo, 2, 3, 0, 1) + hi;
    return d[0] + d[1];
}

// A body the fast row paths may take: one of the world's (not Bullet's fixed body), free on every
// axis (linear and angular factors 1, so Bullet's factor multiplies change nothing).
inline bool PlainBody(const btSolverBody& s) {
    const btVector3 one(1, 1, 1);
    return s.m_originalBody && s.m_linearFactor == one && s.m_angularFactor == one;
}

} // namespace engine::lanes
