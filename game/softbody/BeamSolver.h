#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}
class PostProcessJpint;

// The car's beams between its nodes and the three correction passes that make damage plastic:
// squeezed beams yield, stretched ones pull together, nodes that passed through a neighbour or
// swapped order along a checked axis go back toward their undamaged places. Every corrected node
// is re-anchored where it ended up. The lists are baked with the car template (ReadBeams).
class BeamSolver : public engine::Behaviour {
    ENGINE_COMPONENT(BeamSolver, engine::Behaviour)
public:
    // One beam between two nodes.
    struct Connection {
        engine::Ref<PostProcessJpint> node1;
        engine::Ref<PostProcessJpint> node2;
        float weight = 1;               // copied from the link, not read
        float spring = 1;               // copied, not read
        bool isPushing = false;         // copied, not read
        float coeff = 0.3f;             // yield ratio (settings' pushCoeff at creation; <= 0 reads 0.3)
        float pushCoeff = 0.3f;         // copied, not read
        float pullCoeff = 0.3f;         // copied, not read
        bool checkX = false;            // axis-order checks
        bool checkY = false;
        bool checkZ = false;
        float distance = 0;             // rest length (m), only ever shrinks
        float tmpDist = 0;              // length measured by the last step
        float minDistance = 0;          // floor of distance: authored length × minDistanceCoeff
        float minDistanceCoeff = 0.3f;  // settings' minDist at creation
        engine::Vector3 initialPos1{};  // node-local ends at creation
        engine::Vector3 initialPos2{};
        engine::Vector3 initialVector{};  // initialPos2 - initialPos1
        engine::Ref<engine::Transform> node1tr;
        engine::Ref<engine::Transform> node2tr;

        template <class V> void Fields(V& v) {
            v("node1", node1);
            v("node2", node2);
            v("weight", weight);
            v("spring", spring);
            v("isPushing", isPushing);
            v("coeff", coeff);
            v("pushCoeff", pushCoeff);
            v("pullCoeff", pullCoeff);
            v("checkX", checkX);
            v("checkY", checkY);
            v("checkZ", checkZ);
            v("distance", distance);
            v("tmpDist", tmpDist);
            v("minDistance", minDistance);
            v("minDistanceCoeff", minDistanceCoeff);
            v("initialPos1", initialPos1);
            v("initialPos2", initialPos2);
            v("initialVector", initialVector);
            v("node1tr", node1tr);
            v("node2tr", node2tr);
        }
    };

    // One record per node, with every other node of the car for the pass-through check.
    struct Node {
        engine::Ref<PostProcessJpint> node;
        engine::Vector3 initialPos{};                                // node-local at creation
        std::vector<engine::Ref<PostProcessJpint>> neighbourNodes;  // every other node, nodes order
        std::vector<engine::Ref<engine::Transform>> neighbours;     // their placements
        std::vector<engine::Vector3> initialPoses;                  // their positions at creation
        std::vector<engine::Vector3> initialVectors;                // theirs minus this one's

        template <class V> void Fields(V& v) {
            v("node", node);
            v("initialPos", initialPos);
            v("neighbourNodes", neighbourNodes);
            v("neighbours", neighbours);
            v("initialPoses", initialPoses);
            v("initialVectors", initialVectors);
        }
    };

    std::vector<Connection> beams;                     // all beams in bake order
    std::vector<Node> nodes;                           // one record per node in bake order
    engine::Ref<engine::Transform> spheresContainer;  // parent of all nodes

    // Set-up from the baked lists: rest lengths, creation positions and the all-pairs lists.
    void Awake() override;

    // One solver step: yield/stretch, pass-through, axis order, in that order. dt is the step
    // length (the fixed step from the physics step, the frame time when driven per frame).
    void SolveBeams(float dt);
    // SolveBeams with the current step length (the fixed step inside a physics step).
    void SolveBeams();
    // The bake: nodes under spheresContainer (active ones, hierarchy order) and a beam per
    // enabled link. Run when a car template is built.
    void ReadBeams();

private:
    void YieldAndStretch(float h);
    void PassThrough(float dt);
    void AxisOrder(float dt);
    void RefreshPairs();
    // Appends to crossed_ the pairs of `record` (row from `first`) that crossed; with
    // `laterOnly` only those with later records.
    void CrossedPairs(std::size_t record, std::size_t first, const engine::Vector3& at, bool laterOnly);
    // The crossed pairs of every record at once, each pair tested once (see mirrored_): record
    // i's row indices from crossedFirst_[i] to crossedFirst_[i + 1] in crossedRows_, in order.
    void CrossedPairsMirrored();

    // The pass-through check reads node positions from a packed copy: for every pair, the index
    // of the neighbour's record in `nodes` (-1: read it through its own handles), and per step
    // each record's cached position and whether its node is still there.
    std::vector<int> pairRecord_;
    const Node* pairsFor_ = nullptr;
    std::size_t pairsCount_ = 0, pairsNodes_ = 0;
    std::vector<engine::Vector3> packedPos_;
    std::vector<unsigned char> packedLive_;
    std::vector<int> crossed_;  // pairs of one record that crossed in this step
    // The regular layout (every record against every other, in order, all nodes present) is
    // scanned four pairs at a time from these: the pairs' initial vectors and the cached
    // positions, one coordinate per list.
    bool allPairs_ = false;
    // Every pair's initial vector is the exact negative of its mirror's: a pair then crosses
    // exactly when its mirror does (the same float operations on negated inputs).
    bool mirrored_ = false;
    std::vector<int> crossedFirst_, crossedRows_, crossedUpper_;
    std::vector<float> initialX_, initialY_, initialZ_;
    std::vector<float> packedX_, packedY_, packedZ_;
};
