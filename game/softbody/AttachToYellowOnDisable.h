#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
class StrongAttachTo;

// On a bone locked to a node: when that node's object goes inactive (the part it held is gone),
// the bone stops following, moves under `teleportTo` and switches itself off.
class AttachToYellowOnDisable : public engine::Behaviour {
    ENGINE_COMPONENT(AttachToYellowOnDisable, engine::Behaviour)
public:
    engine::Ref<engine::Transform> teleportTo;  // optional new parent
    engine::Ref<StrongAttachTo> attacher;       // the lock on the same object
    bool isDisabled = false;

    void Awake() override;
    void Update() override;
};
