#pragma once
#include "engine/core/Component.h"

namespace engine {

// Where the player hears from: the last enabled listener (the active camera's) places the ears;
// without one they sit at the origin looking along +z. The pause and volume are global: a pause
// holds every source except those that ignore it (interface sounds), the volume scales every
// source except those that ignore it.
class AudioListener : public Behaviour {
    ENGINE_COMPONENT(AudioListener, Behaviour)
public:
    static bool pause();
    static void SetPause(bool paused);
    // 0..1.
    static float volume();
    static void SetVolume(float v);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
