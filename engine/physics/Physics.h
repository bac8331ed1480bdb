#pragma once
#include <limits>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Transform;

// Scene queries and global settings of the running engine's physics world (created on first use).
// Directions need not be unit length; a zero or non-finite direction, origin or radius finds nothing
// (logged). Queries see colliders added or moved since the last step.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast".
    static constexpr LayerMask DefaultRaycastLayers = LayerMask(~(1u << 2));
    static constexpr LayerMask AllLayers = LayerMask(0xffffffffu);

    // --- Settings ---
    // m/s², default (0, -9.81, 0).
    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    // Whether queries report triggers when asked with QueryTriggerInteraction::UseGlobal (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // Bodies farther than this from the origin (m) are put to sleep and reported once (default 100000).
    static float worldBoundsExtent();
    static void SetWorldBoundsExtent(float metres);
    // Hard cap on a body's speed in m/s (default 1000) so absurd impulses cannot break the world.
    static float maxLinearVelocity();
    static void SetMaxLinearVelocity(float metresPerSecond);
    // Solver passes used when no body asks for more (default 6).
    static int defaultSolverIterations();
    static void SetDefaultSolverIterations(int n);

    // --- Layers and pairs ---
    // Turns collisions between two layers off (or back on); affects triggers alike.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Turns collisions between two colliders off (or back on) for as long as both exist.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);

    // --- Queries ---
    // First hit along the ray within maxDistance.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // First hit on the segment from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray crosses (one hit per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                              LayerMask layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // RaycastAll into the caller's list (cleared first, its capacity reused: no allocation once it
    // has grown to its working size). Returns the number of hits. Colliders on or below `skipBelow`
    // are left out (a car looking past its own parts).
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& results,
                               float maxDistance = kInfinity, LayerMask layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                               const Transform* skipBelow = nullptr);
    // First collider a sphere of the radius touches when swept along the direction. Colliders the
    // sphere already overlaps at the origin are not reported. hit.distance is the travel of the centre.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, LayerMask layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                           LayerMask layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider the swept sphere touches, nearest first.
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance = kInfinity, LayerMask layerMask = DefaultRaycastLayers,
                                                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // SphereCastAll into the caller's list, as RaycastNonAlloc.
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, std::vector<RaycastHit>& results,
                                  float maxDistance = kInfinity, LayerMask layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                  const Transform* skipBelow = nullptr);
    // Colliders touching or inside the sphere, in the order they were created.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // OverlapSphere into the caller's list (cleared first, its capacity reused: no allocation once
    // it has grown to its working size). Returns the number of colliders.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results,
                                     LayerMask layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, LayerMask layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Applies transform changes made since the last step to the world now (queries do this themselves).
    static void SyncTransforms();
};

} // namespace engine
