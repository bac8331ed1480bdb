#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class YellowSphere;

// The car's list of node markers, read by all of its skin points.
class NewSystem : public engine::Behaviour {
    ENGINE_COMPONENT(NewSystem, engine::Behaviour)
public:
    std::vector<engine::Ref<YellowSphere>> yellowSpheres;  // active markers below, hierarchy order

    // What one caller's earlier searches left, so the next one can skip the groups of four
    // markers that provably stayed too far to win: per group, how near it came at its last scan.
    // Starts empty; belongs to one caller and one NewSystem.
    struct SearchMemo {
        std::uint64_t layout = 0;   // the packed list it was made on (0: none)
        float limit2 = 0;
        int winner = -1;            // the last answer's packed entry
        engine::Vector3 at{};       // the last search point
        double path = 0;            // the search point's travel over the searches (m)
        // Per group: nearest distance then + its travel then + path then, rounded down (m);
        // +infinity past the last group, -infinity for a group that must always be scanned.
        std::vector<float> reach;
    };

    // Index into yellowSpheres of the present marker whose cached position is nearest to `at`
    // (squared distance, the first one on a tie), or -1 when none is nearer than sqrt(limit2).
    // With a memo the answer is the same, found by scanning only the last winner's group and
    // the groups that may have come near enough to beat it.
    int NearestMarker(const engine::Vector3& at, float limit2, SearchMemo* memo = nullptr);

    // Collects the active markers below this object.
    void Awake() override;

private:
    void RefreshPacked();
    void Repack();

    // The present markers' cached positions, packed for the skin points' searches; rebuilt when
    // a marker wrote its position, the tree changed or the list was replaced.
    std::vector<float> x_, y_, z_;         // padding: +infinity
    std::vector<int> index_;              // marker index of each packed entry (-1: padding)
    std::vector<std::uint64_t> packedId_;  // the marker's instance id of each packed entry
    std::size_t packedCount_ = 0;          // entries before the padding
    // The packed list's identity: a fresh number, unique over all NewSystems, whenever the set or
    // order of packed markers changed; kept while only their positions change.
    std::uint64_t layout_ = 0;
    // Per group of four: the sum over refreshes of the largest distance one of its markers moved
    // (m), so none of them has moved further than its growth since any earlier moment; and the
    // same rounded up to a float, four groups at a time (0 past the last group).
    std::vector<double> groupTravel_;
    std::vector<float> travelUp_;
    std::vector<double> moved2_;  // per group, the refresh's largest squared move
    static inline std::uint64_t nextLayout_ = 0;
    std::uint64_t packedWrites_ = ~std::uint64_t{0};
    std::uint64_t packedTree_ = 0;
    const engine::Ref<YellowSphere>* packedData_ = nullptr;
    std::size_t packedSize_ = 0;
};
