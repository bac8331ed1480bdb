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

    // Index into yellowSpheres of the present marker whose cached position is nearest to `at`
    // (squared distance, the first one on a tie), or -1 when none is nearer than sqrt(limit2).
    int NearestMarker(const engine::Vector3& at, float limit2);

    // Collects the active markers below this object.
    void Awake() override;

private:
    void RefreshPacked();

    // The present markers' cached positions, packed for the skin points' searches; rebuilt when
    // a marker wrote its position, the tree changed or the list was replaced.
    std::vector<float> x_, y_, z_;
    std::vector<int> index_;  // marker index of each packed entry (-1: padding)
    std::uint64_t packedWrites_ = ~std::uint64_t{0};
    std::uint64_t packedTree_ = 0;
    const engine::Ref<YellowSphere>* packedData_ = nullptr;
    std::size_t packedSize_ = 0;
};
