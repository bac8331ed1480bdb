#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

// Node marker: added to every node when the skin is assembled, so skin points can read the
// node's node-local position without touching its rigid body.
class YellowSphere : public engine::Behaviour {
    ENGINE_COMPONENT(YellowSphere, engine::Behaviour)
public:
    engine::Ref<engine::Transform> myTransform;  // the node's placement
    engine::Vector3 localPosition{};             // node-local position, refreshed every physics step

    // Moves whenever any marker refreshes its position (caches of positions compare it).
    static std::uint64_t positionWrites() { return positionWrites_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    static inline std::uint64_t positionWrites_ = 0;
};
