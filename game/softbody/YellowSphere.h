#pragma once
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

    void Awake() override;
    void FixedUpdate() override;
};
