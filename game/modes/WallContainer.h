#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Names the wall of a mission: the object whose children are its bricks.
class WallContainer : public engine::Behaviour {
    ENGINE_COMPONENT(WallContainer, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> wallContainer;
};
