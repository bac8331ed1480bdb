#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/softbody/NewSystem.h"

namespace engine {
class Transform;
}
namespace traffic {
class TrafficVehicle;
}
class TheSolver;

// A skin point: an invisible object in the node container's frame that carries one bone of the
// visible body. In single mode it follows the motion of its nearest node, scaled by a follow
// factor that falls with distance and never decreases; in interpolation mode it sits at its
// creation place plus a weighted sum of its nearest nodes' displacements, the base node (its
// nearest at start) weighing most. It works only while the car's solver runs (or alwaysOn).
class OrangeSphere : public engine::Behaviour {
    ENGINE_COMPONENT(OrangeSphere, engine::Behaviour)
public:
    // Candidates kept after start, nearest first.
    static constexpr int kCandidates = 15;

    // One candidate node.
    struct YellowTarget {
        engine::Ref<engine::Transform> myTransform;  // the node
        engine::Vector3 oldYellowPos{};              // its position at the last search
        engine::Vector3 awakePos{};                  // its position when the skin point started
        float distance = 0;                          // squared while sorting, then true for the first N
        float oldBeamCoeff = 0;                      // largest factor so far
        float beamCoeff = 0;
        float weight = 0;

        template <class V> void Fields(V& v) {
            v("myTransform", myTransform);
            v("oldYellowPos", oldYellowPos);
            v("awakePos", awakePos);
            v("distance", distance);
            v("oldBeamCoeff", oldBeamCoeff);
            v("beamCoeff", beamCoeff);
            v("weight", weight);
        }
    };

    engine::Ref<NewSystem> newSystem;          // source of the node markers
    engine::Vector3 awakePos{};                // reference position (node-local)
    bool isSingle = true;                      // single mode, else interpolation mode
    float maxDistance = 2;                     // distance at which the follow factor is 0
    int nearestYellowAmountToInterpolate = 3;  // N nearest nodes sharing the weights
    engine::Ref<engine::Transform> nearestYellow;  // followed in single mode
    engine::Ref<engine::Transform> oldYellow;      // followed at the previous search
    engine::Vector3 oldYellowPos{};            // followed node at the previous follow step
    float oldBeamCoeff = 0;                    // largest follow factor so far
    float beamCoeff = 0;                       // follow factor in use
    engine::Ref<engine::Transform> lockedYellow;   // when set: always followed, and the base node
    float minD = 5000;                         // closest distance to the followed node so far
    bool isTurnBackAvailable = true;           // false: follow only when closer than ever
    bool canFollow = true;                     // a new closest distance was seen
    engine::Ref<engine::Transform> baseYellow;     // dominates the interpolation weights
    std::vector<YellowTarget> yellowTargets;   // candidates (all during start, then 15)
    std::vector<YellowTarget> yellowTargetsBuffer;  // the full sorted list made at start
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // traffic cars only
    engine::Ref<TheSolver> theSolver;          // the point works only while it runs
    bool alwaysOn = false;                     // work even while the solver is idle
    bool strongBeam = false;                   // rigid attachment to one node
    engine::Vector3 oldStrongTarget{};         // that node's position when attached
    float big = 0.95f;                         // base node's weight
    float medium = 0.2f;                       // next node's weight
    float small = 0.05f;                       // third node's weight

    // Mode settings (the assembly and UpdateNewSystem copy them in).
    void SetIsSingle(bool value) { isSingle = value; }
    void SetMaxDistance(float value) { maxDistance = value; }
    void SetNearestYellowAmountToInterpolate(int value) { nearestYellowAmountToInterpolate = value; }

    // The reference position := the present node-local position.
    void InitMe();
    // Single-mode search over every marker's cached position (see the class comment).
    void FindNearestYellow();
    // Interpolation-mode search: sorts the candidates, sets factors and weights.
    void FindNearestYellows();
    // Rigid attachment: follow `trans` one to one from now on.
    void SetAllYellows(engine::Transform* trans);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Vector3 Local() const;
    // The single-mode search from the point's node-local place; the followed node afterwards.
    engine::Transform* SearchNearest(const engine::Vector3& at);
    // The follow factor at the followed node's present place y, then the follow step toward it.
    void FollowFactor(const engine::Transform& me, const engine::Vector3& y);
    void SingleFollow(engine::Transform& me, const engine::Vector3& y);
    void InterpolatedFollow();
    void PutBaseFirst();
    float Factor(float distance, float previous) const;

    void SortByDistance();

    NewSystem::SearchMemo nearestMemo_;  // what the single-mode searches left for the next one
    // Scratch of the interpolation-mode sort, kept for its capacity.
    struct SortKey {
        float distance;
        int place;
    };
    std::vector<SortKey> sortKeys_;
    std::vector<YellowTarget> sorted_;
};
