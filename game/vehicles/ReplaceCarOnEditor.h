#pragma once
#include <memory>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"

// A placeholder in a level that turns into a parked car in play: a copy of carTemplate at the
// placeholder's placement, its controller off and its template paint kept. Parked cars are not
// the spawner's.
class ReplaceCarOnEditor : public engine::Behaviour {
    ENGINE_COMPONENT(ReplaceCarOnEditor, engine::Behaviour)
public:
    std::shared_ptr<engine::Template> carTemplate;

    void Start() override;
};
