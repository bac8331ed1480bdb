#pragma once
#include "engine/core/EngineModule.h"

namespace engine {

// Step 1 of the frame: turns this frame's events into the Input state. With a window it polls
// SDL (keyboard, mouse, fingers, game controllers, the accelerometer, resizes and the close
// request, which ends the loop); injected events are applied in the same way. Made on demand by
// the main loop and by the first Inject call; a new module starts with nothing held (registered
// axes stay).
class InputModule : public EngineModule {
public:
    InputModule();
    ~InputModule() override;
    int order() const override { return -100; }
    void OnBeginFrame() override;

    struct Devices;

private:
    void PollWindowEvents();
    Devices* devices_ = nullptr;
};

} // namespace engine
