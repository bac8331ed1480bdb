#pragma once
#include <functional>

#include "engine/core/EngineModule.h"
#include "engine/input/InputState.h"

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

    // Told of every event the module applies (from the window and injected), in order: what a
    // recorder needs to replay a session. Empty by default.
    static inline std::function<void(const InputEvent&)> eventTap;

    struct Devices;

private:
    void PollWindowEvents();
    static void Apply(InputState& s, const InputEvent& e);
    Devices* devices_ = nullptr;
};

} // namespace engine
