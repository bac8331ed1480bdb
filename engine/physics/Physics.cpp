/*
 * A static front for the single PhysicsWorld: calls are forwarded to the instance
 * PhysicsWorld::Get() returns, and no state is kept here. What this layer adds is checking:
 * numeric limits out of range are refused with a logged error and the old value stays, and missing
 * colliders are stopped before they reach the world. Queries mostly just reorder their arguments
 * to suit the world's signatures. Those for a single hit pass the address of the caller's
 * RaycastHit, or null when only the yes or no matters.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
// Gravity goes through a setter of the world, whereas the limits below are plain fields: writing
// one only stores the number for whatever reads it next.
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Get().SetGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().queriesHitTriggers = value; }
float Physics::worldBoundsExtent() { return PhysicsWorld::Get().worldBoundsExtent; }

void Physics::SetWorldBoundsExtent(float metres) {
    // The isfinite test is needed beside the sign test: NaN fails every comparison, so `metres <=
    // 0` alone would let it through, and positive infinity too.
    if (!std::isfinite(metres) || metres <= 0) {
        Log::Error("Physics world bounds: refused ", metres, " (must be a positive number of metres)");
        return;
    }
    PhysicsWorld::Get().worldBoundsExtent = metres;
}

float Physics::maxLinearVelocity() { return PhysicsWorld::Get().maxLinearVelocity; }

void Physics::SetMaxLinearVelocity(float metresPerSecond) {
    // Infinity is refused as well, so a caller who wants practically no limit has to pass a large
    // finite speed.
    if (!std::isfinite(metresPerSecond) || metresPerSecond <= 0) {
        Log::Error("Physics max linear velocity: refused ", metresPerSecond, " (must be > 0)");
        return;
    }
    PhysicsWorld::Get().maxLinearVelocity = metresPerSecond;
}

int Physics::defaultSolverIterations() { return PhysicsWorld::Get().defaultSolverIterations; }

void Physics::SetDefaultSolverIterations(int n) {
    // Both ends are allowed: 1 and 255 are stored, while 0 and 256 are refused rather than clamped
    // to the nearest valid count.
    if (n < 1 || n > 255) {
        Log::Error("Physics default solver iterations: refused ", n, " (must be 1..255)");
        return;
    }
    PhysicsWorld::Get().defaultSolverIterations = n;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) { PhysicsWorld::Get().IgnoreLayerCollision(layer1, layer2, ignore); }
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return PhysicsWorld::Get().GetIgnoreLayerCollision(layer1, layer2); }

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // The world takes references, so null must be stopped before the pointers are dereferenced
    // below.
    if (!a || !b) {
        Log::Warning("Physics.IgnoreCollision: a collider is missing");
        return;
    }
    // Dropped without a log. A collider paired with itself would give two equal ids, which breaks
    // the a < b rule of PairKey.
    if (a == b) return;
    PhysicsWorld::Get().IgnoreCollision(*a, *b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    // Quiet, unlike IgnoreCollision: a missing collider just means that the pair is not ignored.
    if (!a || !b) return false;
    return PhysicsWorld::Get().GetIgnoreCollision(*a, *b);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    // Null stands in for the hit, so the caller learns only whether something was struck.
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask layerMask,
                       QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    // Written as a negated test so that a NaN length is turned away along with zero; `length <= 0`
    // would let NaN pass. When start and end coincide, the result is false and `hit` is left
    // untouched.
    if (!(length > 0)) return false;
    // The length goes along as the maximum distance, as otherwise a collider beyond `end` could be
    // reported. From (0, 0, 0) to (0, 3, 4), d is (0, 3, 4) and the limit is 5.
    return PhysicsWorld::Get().Raycast(start, d, length, layerMask, triggers, &hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                                            QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                         LayerMask layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                         QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().SphereCast(ray.origin, radius, ray.direction, maxDistance, layerMask, triggers, &hit);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& results, float maxDistance,
                             LayerMask layerMask, QueryTriggerInteraction triggers, const Transform* skipBelow) {
    // Fills the caller's vector rather than returning a new one, so one vector can serve many
    // calls; the int is the world's own return value. Of the queries here, only this one and
    // SphereCastNonAlloc pass skipBelow on.
    return PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask, triggers, results, skipBelow);
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, std::vector<RaycastHit>& results,
                                float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers,
                                const Transform* skipBelow) {
    return PhysicsWorld::Get().SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers, results, skipBelow);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                               LayerMask layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers);
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results, LayerMask layerMask,
                                   QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers, results);
}

bool Physics::CheckSphere(const Vector3& center, float radius, LayerMask layerMask, QueryTriggerInteraction triggers) {
    // Builds the whole list of overlapping colliders just to see whether it is empty. A caller
    // that also needs the colliders does better to call OverlapSphere once and test its result
    // than to run the query twice.
    return !PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers).empty();
}

void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }

} // namespace engine
