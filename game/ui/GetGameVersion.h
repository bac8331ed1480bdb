#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

// A label showing the preset's version.
class GetGameVersion : public engine::Behaviour {
    ENGINE_COMPONENT(GetGameVersion, engine::Behaviour)
public:
    engine::Ref<engine::Text> myText;
    void Start() override;
};
