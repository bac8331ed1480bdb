#include "engine/physics/SphereSweep.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The advance stops as a hit once the centre is this close to the reach (m); it never passes it.
constexpr btScalar kConverged = 1e-4f;
// Advances before a sweep that keeps closing in without arriving counts as a hit where it got to.
constexpr int kSteps = 24;
// The least reach a sweep is given: a thin shape still stops the centre.
constexpr btScalar kLeastReach = 1e-3f;

// Float room for a box test at this distance from the origin (m).
btScalar Slack(const btVector3& p) { return 1e-4f + 2e-6f * (std::fabs(p.x()) + std::fabs(p.y()) + std::fabs(p.z())); }

// Where the centre's path, t in [0, tMax], enters the box [lo, hi]; false when it misses it.
bool Enter(const btVector3& from, const btVector3& motion, const btVector3& lo, const btVector3& hi, btScalar tMax,
           btScalar& t) {
    btScalar t0 = 0, t1 = tMax;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(motion[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        const btScalar inv = 1 / motion[i];
        btScalar a = (lo[i] - from[i]) * inv, b = (hi[i] - from[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    t = t0;
    return true;
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    if (!(len2 > 0)) return a;
    return a + ab * std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
}

btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar sum = va + vb + vc;
    if (!(sum > 0)) {
        // No area: the nearest of its edges.
        const btVector3 e[3] = {ClosestOnSegment(p, a, b), ClosestOnSegment(p, b, c), ClosestOnSegment(p, c, a)};
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if ((p - e[i]).length2() < (p - e[best]).length2()) best = i;
        return e[best];
    }
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// Moves the centre along its path from t by the gap to the reach over the closing speed, which
// never passes the first touch of a convex shape, until it touches (a hit) or moves away (none).
template <class Closest>
bool Advance(const SphereSweep& s, btScalar reach, btScalar t, btScalar tMax, Closest&& closest, SphereSweep::Hit& hit) {
    for (int i = 0;; ++i) {
        const btVector3 p = s.from + s.motion * t;
        const btVector3 c = closest(p);
        const btVector3 d = p - c;
        const btScalar dist = d.length();
        const btScalar gap = dist - reach;
        if (gap <= kConverged || i == kSteps) {
            hit.t = t;
            hit.point = c;
            // On the shape itself: no direction to go by but back along the path.
            hit.normal = dist > 1e-6f ? d / dist : -s.motion.normalized();
            return true;
        }
        const btScalar closing = -s.motion.dot(d) / dist;
        if (!(closing > 0)) return false;
        t += gap / closing;
        if (!(t < tMax)) return false;
    }
}

// Whether a touch counts: the centre must close on the surface by more than the allowed
// penetration over the step, else it is a graze or a parting.
bool Closes(const SphereSweep& s, const SphereSweep::Hit& hit) { return hit.normal.dot(s.motion) < -s.allowed; }

// Keeps the earliest counted hit among a mesh's triangles.
struct TriangleSweeps : btTriangleCallback {
    TriangleSweeps(const SphereSweep& s, btScalar margin, btScalar tMax) : sweep(s), margin(margin), tMax(tMax) {}
    const SphereSweep& sweep;
    btScalar margin, tMax;
    SphereSweep::Hit best;
    bool any = false;
    void processTriangle(btVector3* v, int, int) override {
        SphereSweep::Hit h;
        if (!sweep.Triangle(v[0], v[1], v[2], margin, tMax, h)) return;
        tMax = h.t;
        best = h;
        any = true;
    }
};

} // namespace

btScalar SphereSweep::Reach(btScalar rounding) const { return std::max(rounding + reach, kLeastReach); }

bool SphereSweep::MayReach(const btVector3& lo, const btVector3& hi, btScalar tMax) const {
    const btScalar q = Reach(0) + Slack(from);
    btScalar t;
    return Enter(from, motion, lo - btVector3(q, q, q), hi + btVector3(q, q, q), tMax, t);
}

SphereSweep SphereSweep::In(const btTransform& pose) const {
    return SphereSweep{pose.invXform(from), pose.getBasis().transpose() * motion, reach, allowed};
}

bool SphereSweep::Sphere(btScalar radius, btScalar tMax, Hit& hit) const {
    const btScalar q = Reach(radius);
    const btScalar a = motion.length2();
    const btScalar b = motion.dot(from);
    const btScalar c = from.length2() - q * q;
    btScalar t = 0;
    if (c > 0) {
        if (!(b < 0) || !(a > 0)) return false;
        const btScalar disc = b * b - a * c;
        if (disc < 0) return false;
        t = c / (-b + std::sqrt(disc));  // the nearer root, without cancellation
        t = std::max(btScalar(0), t - kConverged / std::sqrt(a));  // a hair early, never late
        if (!(t < tMax)) return false;
    }
    const btVector3 p = from + motion * t;
    const btScalar len = p.length();
    hit.t = t;
    hit.normal = len > 1e-6f ? p / len : -motion.normalized();
    hit.point = hit.normal * radius;
    return Closes(*this, hit);
}

bool SphereSweep::Box(const btVector3& core, btScalar rounding, btScalar tMax, Hit& hit) const {
    const btScalar q = Reach(rounding);
    const btVector3 grow(q + Slack(from), q + Slack(from), q + Slack(from));
    btScalar t;
    if (!Enter(from, motion, -core - grow, core + grow, tMax, t)) return false;
    if (std::fabs(from.x()) <= core.x() && std::fabs(from.y()) <= core.y() && std::fabs(from.z()) <= core.z()) {
        // Starting inside: the nearest face is the way out, a hit if the centre heads deeper.
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (core[i] - std::fabs(from[i]) < core[axis] - std::fabs(from[axis])) axis = i;
        hit.t = 0;
        hit.normal.setZero();
        hit.normal[axis] = from[axis] < 0 ? -1 : 1;
        hit.point = from;
        hit.point[axis] = core[axis] * hit.normal[axis];
        return Closes(*this, hit);
    }
    auto closest = [&core](const btVector3& p) {
        return btVector3(std::clamp(p.x(), -core.x(), core.x()), std::clamp(p.y(), -core.y(), core.y()),
                         std::clamp(p.z(), -core.z(), core.z()));
    };
    return Advance(*this, q, t, tMax, closest, hit) && Closes(*this, hit);
}

bool SphereSweep::Capsule(int axis, btScalar halfHeight, btScalar radius, btScalar tMax, Hit& hit) const {
    const btScalar q = Reach(radius);
    btVector3 end(0, 0, 0);
    end[axis] = halfHeight;
    const btVector3 grow = end.absolute() + btVector3(q, q, q) + btVector3(1, 1, 1) * Slack(from);
    btScalar t;
    if (!Enter(from, motion, -grow, grow, tMax, t)) return false;
    auto closest = [&end](const btVector3& p) { return ClosestOnSegment(p, -end, end); };
    return Advance(*this, q, t, tMax, closest, hit) && Closes(*this, hit);
}

bool SphereSweep::Triangle(const btVector3& a, const btVector3& b, const btVector3& c, btScalar margin, btScalar tMax,
                           Hit& hit) const {
    const btScalar q = Reach(margin);
    // A path that stays on one side of the triangle's plane, out of reach, never touches it.
    btVector3 n = (b - a).cross(c - a);
    const btScalar area = n.length();
    if (area > 0) {
        n /= area;
        const btScalar s0 = n.dot(from - a), s1 = n.dot(from + motion * tMax - a);
        if ((s0 > q && s1 > q) || (s0 < -q && s1 < -q)) return false;
    }
    const btVector3 grow = btVector3(q, q, q) + btVector3(1, 1, 1) * Slack(a);
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    lo.setMin(c);
    hi.setMax(b);
    hi.setMax(c);
    btScalar t;
    if (!Enter(from, motion, lo - grow, hi + grow, tMax, t)) return false;
    auto closest = [&](const btVector3& p) { return ClosestOnTriangle(p, a, b, c); };
    return Advance(*this, q, t, tMax, closest, hit) && Closes(*this, hit);
}

bool SphereSweep::Mesh(const btConcaveShape& mesh, btScalar tMax, Hit& hit) const {
    const btScalar margin = mesh.getMargin();
    const btScalar q = Reach(margin) + Slack(from);
    btVector3 lo = from, hi = from;
    lo.setMin(from + motion * tMax);
    hi.setMax(from + motion * tMax);
    TriangleSweeps triangles(*this, margin, tMax);
    mesh.processAllTriangles(&triangles, lo - btVector3(q, q, q), hi + btVector3(q, q, q));
    if (!triangles.any) return false;
    hit = triangles.best;
    return true;
}

bool SphereSweep::Shape(const btCollisionShape& shape, const btTransform& pose, btScalar tMax, Hit& hit, bool& tested) const {
    tested = true;
    const btVector3& scale = shape.getLocalScaling();
    if (scale.x() != 1 || scale.y() != 1 || scale.z() != 1) {
        tested = false;
        return false;
    }
    bool found = false;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            // A sphere has no turn: only its centre matters.
            const SphereSweep local{from - pose.getOrigin(), motion, reach, allowed};
            if (!local.Sphere(static_cast<const btSphereShape&>(shape).getRadius(), tMax, hit)) return false;
            hit.point += pose.getOrigin();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            found = In(pose).Box(box.getHalfExtentsWithoutMargin(), box.getMargin(), tMax, hit);
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            found = In(pose).Capsule(capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius(), tMax, hit);
            break;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            found = In(pose).Mesh(static_cast<const btConcaveShape&>(shape), tMax, hit);
            break;
        default:
            tested = false;
            return false;
    }
    if (!found) return false;
    hit.normal = pose.getBasis() * hit.normal;
    hit.point = pose * hit.point;
    return true;
}

} // namespace engine
