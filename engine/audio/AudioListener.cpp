/*
 * Forwards the listener's static pause and volume to AudioModule, and lists each component there
 * while it is enabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"

namespace engine {

ENGINE_REGISTER(AudioListener) {}

bool AudioListener::pause() { return AudioModule::Get().paused(); }
void AudioListener::SetPause(bool paused) { AudioModule::Get().SetPaused(paused); }
float AudioListener::volume() { return AudioModule::Get().listenerVolume(); }
// Clamped here because the module stores the value it is given.
void AudioListener::SetVolume(float v) { AudioModule::Get().SetListenerVolume(Mathf::Clamp01(v)); }

void AudioListener::OnEnable() { AudioModule::Get().RegisterListener(this); }
void AudioListener::OnDisable() {
    // Find, unlike Get, creates no module just to leave it.
    if (AudioModule* m = AudioModule::Find()) m->UnregisterListener(this);
}

} // namespace engine
