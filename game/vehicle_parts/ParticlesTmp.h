#pragma once
#include <memory>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Scene holder of the small damage particle effect that contact nodes emit when pushed in.
class ParticlesTmp : public engine::Behaviour {
    ENGINE_COMPONENT(ParticlesTmp, engine::Behaviour)
public:
    // The play scene's holder, set when created.
    static engine::Ref<ParticlesTmp> Instance;

    std::shared_ptr<engine::Template> particleTemplate;  // damage particle effect

    void Awake() override;
    void OnDestroy() override;
};
