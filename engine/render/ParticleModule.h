#pragma once
#include "engine/core/EngineModule.h"

namespace engine {

// Advances every live particle system once per frame, after all LateUpdates (so effects follow
// their objects' final placement), whether or not anything is drawn. Made on demand by the
// first particle system that wakes up.
class ParticleModule : public EngineModule {
public:
    int order() const override { return 900; }
    void OnAfterLateUpdate() override;
};

} // namespace engine
