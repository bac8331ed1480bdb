/*
 * Moves one skin point of a car after the nodes of its soft body. Start records the nodes' rest
 * places and picks a base node; Update then follows in one of two ways. In single mode
 * SearchNearest picks a node, FollowFactor works out how strongly it pulls and SingleFollow
 * applies its motion. Otherwise FindNearestYellows sorts and weights the candidate nodes,
 * PutBaseFirst secures the base node's share, and InterpolatedFollow blends their displacements
 * onto awakePos.
 */
#include "game/softbody/OrangeSphere.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/NewSystem.h"
#include "game/softbody/TheSolver.h"
#include "game/softbody/YellowSphere.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

using engine::Transform;
using engine::Vector3;

ENGINE_REGISTER(OrangeSphere) {
    t.Field("newSystem", &OrangeSphere::newSystem);
    t.Field("awakePos", &OrangeSphere::awakePos);
    t.Field("isSingle", &OrangeSphere::isSingle);
    t.Field("maxDistance", &OrangeSphere::maxDistance);
    t.Field("nearestYellowAmountToInterpolate", &OrangeSphere::nearestYellowAmountToInterpolate);
    t.Field("nearestYellow", &OrangeSphere::nearestYellow);
    t.Field("oldYellow", &OrangeSphere::oldYellow);
    t.Field("oldYellowPos", &OrangeSphere::oldYellowPos);
    t.Field("oldBeamCoeff", &OrangeSphere::oldBeamCoeff);
    t.Field("beamCoeff", &OrangeSphere::beamCoeff);
    t.Field("lockedYellow", &OrangeSphere::lockedYellow);
    t.Field("minD", &OrangeSphere::minD);
    t.Field("isTurnBackAvailable", &OrangeSphere::isTurnBackAvailable);
    t.Field("canFollow", &OrangeSphere::canFollow);
    t.Field("baseYellow", &OrangeSphere::baseYellow);
    t.Field("yellowTargets", &OrangeSphere::yellowTargets);
    t.Field("yellowTargetsBuffer", &OrangeSphere::yellowTargetsBuffer);
    t.Field("myTransform", &OrangeSphere::myTransform);
    t.Field("vehicleComponent", &OrangeSphere::vehicleComponent);
    t.Field("theSolver", &OrangeSphere::theSolver);
    t.Field("alwaysOn", &OrangeSphere::alwaysOn);
    t.Field("strongBeam", &OrangeSphere::strongBeam);
    t.Field("oldStrongTarget", &OrangeSphere::oldStrongTarget);
    t.Field("big", &OrangeSphere::big);
    t.Field("medium", &OrangeSphere::medium);
    t.Field("small", &OrangeSphere::small);
}

namespace {
// Node-local position of a node or skin point: both hang directly under frames that share the
// node container's placement.
Vector3 P(const Transform& t) { return t.localPosition(); }
} // namespace

Vector3 OrangeSphere::Local() const { return transform()->localPosition(); }

// Pull falls linearly with distance but not below the previous value, so a point that once was
// close keeps its grip. With maxDistance 2 and distance 0.5 the result is 0.75; a previous value
// of 0.9 would stay 0.9.
float OrangeSphere::Factor(float distance, float previous) const {
    const float f = 1 - distance / maxDistance;
    return f < previous ? previous : std::min(f, 1.0f);
}

void OrangeSphere::Awake() {
    awakePos = Local();
    // The authoring marker stays hidden in play.
    if (Transform* marker = transform()->GetChild(0)) marker->gameObject()->SetActive(false);
    myTransform = transform();
}

void OrangeSphere::InitMe() { awakePos = Local(); }

void OrangeSphere::Start() {
    // A point that works only with its solver rests with a parked car (the car's solver check
    // keeps it running while the solver works); an always-on point never does.
    if (theSolver && !alwaysOn)
        if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) car->PauseWhileParked(this);
    yellowTargets.clear();
    if (NewSystem* ns = newSystem.get()) {
        yellowTargets.reserve(ns->yellowSpheres.size());
        for (const engine::Ref<YellowSphere>& marker : ns->yellowSpheres) {
            YellowSphere* y = marker.get();
            if (!y) continue;
            YellowTarget target;
            target.myTransform = y->transform();
            // InterpolatedFollow measures the node's displacement from this place, so it has to be
            // read before the node deforms.
            target.awakePos = P(*y->transform());
            yellowTargets.push_back(target);
        }
    }
    // Runs first because it sets oldYellow, which becomes the base: the locked node if there is
    // one, else the nearest marker.
    FindNearestYellow();
    baseYellow = oldYellow;
    // Nothing to look up in yet: the first search finds the base among the candidates.
    yellowTargetsBuffer.clear();
    FindNearestYellows();
    // The full sorted list is kept; the candidates are its first ones (all of a car with fewer
    // nodes than candidates).
    yellowTargetsBuffer = std::move(yellowTargets);
    const std::size_t kept = std::min<std::size_t>(yellowTargetsBuffer.size(), kCandidates);
    yellowTargets.assign(yellowTargetsBuffer.begin(), yellowTargetsBuffer.begin() + static_cast<std::ptrdiff_t>(kept));
}

void OrangeSphere::FindNearestYellow() { SearchNearest(Local()); }

// Leaves the node to follow in nearestYellow and returns it. A locked node overrides the search
// and becomes the base as well. With no markers, or when the chosen list entry is empty, the node
// found earlier stays; the result is null if there is none, so callers must test it.
Transform* OrangeSphere::SearchNearest(const Vector3& at) {
    NewSystem* ns = newSystem.get();
    const int count = ns ? static_cast<int>(ns->yellowSpheres.size()) : 0;
    Transform* nearest = nearestYellow.get();
    if (count == 0) {
        engine::Log::Error("WTF with yellosSpheres");
    } else {
        // The first marker stands in when none is nearer than 100 m.
        const int index = std::max(ns->NearestMarker(at, 10000, &nearestMemo_), 0);
        if (YellowSphere* y = ns->yellowSpheres[static_cast<std::size_t>(index)].get()) {
            if (Transform* t = y->transform(); nearest != t) {
                nearestYellow = t;
                nearest = t;
            }
        }
    }
    if (Transform* locked = lockedYellow.get()) {
        nearestYellow = locked;
        baseYellow = locked;
        nearest = locked;
    }
    if (nearest && nearest != oldYellow.get()) {
        // Motion of a new node counts from here: no jump when the nearest node changes.
        oldYellow = nearest;
        oldYellowPos = P(*nearest);
    }
    return nearest;
}

// Ranks the candidates and weights the first n in inverse proportion to distance: distances 1 and
// 3 give 1 and 1/3, sum 4/3, so weights 0.75 and 0.25. Sorting needs just the order, so distances
// stay squared until then and the root is taken for the first n alone. With fewer candidates than
// n the weights stay 0.
void OrangeSphere::FindNearestYellows() {
    const Vector3 at = Local();
    for (YellowTarget& e : yellowTargets) {
        if (const Transform* t = e.myTransform.get()) {
            e.oldYellowPos = P(*t);
            e.distance = (at - e.oldYellowPos).sqrMagnitude();
        } else {
            e.distance = INFINITY;  // a node that is gone sorts last
        }
        e.beamCoeff = 0;
        e.weight = 0;
    }
    SortByDistance();
    const int n = nearestYellowAmountToInterpolate;
    if (n < 1 || static_cast<int>(yellowTargets.size()) < n) {
        engine::Log::Warning("WTF NO YELLOWS");
        return;
    }
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        YellowTarget& e = yellowTargets[static_cast<std::size_t>(i)];
        e.distance = std::sqrt(e.distance);
        e.beamCoeff = e.oldBeamCoeff = Factor(e.distance, e.oldBeamCoeff);
        // Keeps the divisions below off zero; the factor above has already used the true distance.
        if (e.distance == 0) e.distance = 100;
        sum += 1 / e.distance;
    }
    for (int i = 0; i < n; ++i) {
        YellowTarget& e = yellowTargets[static_cast<std::size_t>(i)];
        e.weight = (1 / e.distance) / sum;
    }
    PutBaseFirst();
}

void OrangeSphere::SortByDistance() {
    // Nearest first, equal distances in their old order: a stable sort by distance, done on
    // (distance, place) keys so the candidates themselves move once.
    const std::size_t n = yellowTargets.size();
    sortKeys_.clear();
    sortKeys_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float d = yellowTargets[i].distance;
        if (d != d) {
            // A NaN distance orders nothing: keep the plain stable sort's own answer.
            std::stable_sort(yellowTargets.begin(), yellowTargets.end(),
                             [](const YellowTarget& a, const YellowTarget& b) { return a.distance < b.distance; });
            return;
        }
        sortKeys_.push_back({d, static_cast<int>(i)});
    }
    std::sort(sortKeys_.begin(), sortKeys_.end(), [](const SortKey& a, const SortKey& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.place < b.place);
    });
    sorted_.clear();
    sorted_.reserve(n);
    // A place occurs once among the keys, so no entry is moved twice. Squared distances 4, 1, 1 at
    // places 0, 1, 2 come out as places 1, 2, 0.
    for (const SortKey& k : sortKeys_) sorted_.push_back(std::move(yellowTargets[static_cast<std::size_t>(k.place)]));
    yellowTargets.swap(sorted_);
}

// Gives the base node a strong share even when other nodes have come nearer. Among the first three
// it keeps its slot and is raised if its weight is below big; further down it is swapped to the
// front; if missing, it first replaces the last entry. Needs the order and weights
// FindNearestYellows has just made.
void OrangeSphere::PutBaseFirst() {
    const Transform* base = baseYellow.get();
    if (!base) return;
    std::vector<YellowTarget>& e = yellowTargets;
    const std::size_t count = e.size();
    auto setWeights = [&](float w0, float w1, float w2) {
        const float w[3] = {w0, w1, w2};
        for (std::size_t i = 0; i < 3 && i < count; ++i) e[i].weight = w[i];
    };
    for (std::size_t i = 0; i < 3 && i < count; ++i) {
        if (e[i].myTransform != base) continue;
        if (e[i].weight < big) {
            // If big, medium and small were 0.6, 0.3 and 0.1, a base in slot 1 with weight 0.35
            // would turn the three weights into 0.3, 0.6 and 0.1.
            if (i == 0) setWeights(big, medium, small);
            else if (i == 1) setWeights(medium, big, small);
            else setWeights(medium, small, big);
            e[i].beamCoeff = big;
        }
        return;
    }
    std::size_t found = count;
    for (std::size_t i = 0; i < count; ++i)
        if (e[i].myTransform == base) {
            found = i;
            break;
        }
    if (found == count) {
        // The base node is not among the candidates (a locked node, say): it takes the last
        // place with its own rest position, so the point keeps its place.
        YellowTarget entry;
        entry.myTransform = baseYellow;
        // Stands as the rest place when the buffer has no entry for the node, so its displacement
        // starts at zero.
        entry.awakePos = P(*base);
        for (const YellowTarget& b : yellowTargetsBuffer)
            if (b.myTransform == base) {
                entry.awakePos = b.awakePos;
                entry.oldBeamCoeff = b.oldBeamCoeff;
                break;
            }
        entry.oldYellowPos = P(*base);
        entry.distance = Vector3::Distance(Local(), entry.oldYellowPos);
        if (count == 0) return;
        found = count - 1;
        // The list is sorted, so this gives up the farthest candidate.
        e[found] = entry;
    }
    std::swap(e[found], e[0]);
    setWeights(big, medium, small);
    e[0].beamCoeff = big;
}

// Switches the point to strong single following and takes the present place of trans as the zero
// of motion: with oldStrongTarget at x 1, a followed node at x 1.2 puts the point 0.2 past
// awakePos. A null trans makes the origin the reference.
void OrangeSphere::SetAllYellows(Transform* trans) {
    nearestYellowAmountToInterpolate = 1;
    big = 1;
    isSingle = true;
    strongBeam = true;
    oldStrongTarget = trans ? P(*trans) : Vector3::zero();
    for (YellowTarget& e : yellowTargets) e.myTransform = trans;
}

void OrangeSphere::Update() {
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    // A point without a solver is not held back here, and an always-on one ignores the solver's
    // sleep.
    if (const TheSolver* s = theSolver.get(); s && !s->IsWaked() && !alwaysOn) return;
    if (isSingle) {
        Transform* me = transform();
        if (Transform* nearest = SearchNearest(me->localPosition())) {
            const Vector3 y = P(*nearest);
            FollowFactor(*me, y);
            SingleFollow(*me, y);
        }
    } else {
        FindNearestYellows();
        InterpolatedFollow();
    }
}

// The new factor is also the floor for the next one, so it can rise but not fall. canFollow is
// raised when the distance drops below the smallest so far, which SingleFollow requires of points
// that may not turn back.
void OrangeSphere::FollowFactor(const Transform& me, const Vector3& y) {
    const float d = Vector3::Distance(me.localPosition(), y);
    beamCoeff = oldBeamCoeff = Factor(d, oldBeamCoeff);
    if (d < minD) {
        minD = d;
        canFollow = true;
    }
}

void OrangeSphere::SingleFollow(Transform& me, const Vector3& y) {
    if (!isTurnBackAvailable && !canFollow) {
        // Recorded although the point stays, so the motion passed over here is not applied later
        // in one jump.
        oldYellowPos = y;
        return;
    }
    // Strong following computes the place anew from rest, so no error adds up. The other way adds
    // a share of the node's motion since the last call: 0.1 with beamCoeff 0.75 moves the point
    // 0.075.
    if (strongBeam) me.SetLocalPosition(awakePos + (y - oldStrongTarget));
    else me.SetLocalPosition(me.localPosition() + (y - oldYellowPos) * beamCoeff);
    oldYellowPos = y;
    canFollow = false;
}

void OrangeSphere::InterpolatedFollow() {
    const int n = nearestYellowAmountToInterpolate;
    if (n < 1 || static_cast<int>(yellowTargets.size()) < n) {
        engine::Log::Warning("WTF NO YELLOWS 2");
        return;
    }
    // Nodes displaced by 0.2 and 0 with weights 0.75 and 0.25 give 0.15. A node that is gone adds
    // nothing.
    Vector3 d = Vector3::zero();
    for (int i = 0; i < n; ++i) {
        const YellowTarget& e = yellowTargets[static_cast<std::size_t>(i)];
        if (const Transform* t = e.myTransform.get()) d += (P(*t) - e.awakePos) * e.weight;
    }
    Transform* me = transform();
    // Covers part of the remaining way so the skin eases into place: a 0.02 s frame gives 0.02 ×
    // 10 = 0.2 of it.
    me->SetLocalPosition(Vector3::Lerp(me->localPosition(), awakePos + d, engine::Time::deltaTime() * 10));
    canFollow = false;
}
