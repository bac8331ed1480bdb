#pragma once
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioDevice;
class AudioListener;
class AudioSource;

// Audio's place in the engine loop: at render time (placements final) it moves the listener to
// the active AudioListener and hands every source its gain, pitch and place. Owns the sound
// device, opened on first use: the system's default output, or a loopback device a test asks
// for, which renders samples only when asked.
class AudioModule : public EngineModule {
public:
    AudioModule();
    ~AudioModule() override;

    static AudioModule& Get();
    static AudioModule* Find();

    int order() const override { return 60; }
    void OnRender() override;

    // The open device (opening the default output on first use); nullptr when there is none.
    AudioDevice* device();
    // The device if one is open (never opens one).
    AudioDevice* openDevice() const { return device_.get(); }
    // Replaces the device with a loopback one (float samples, 1 or 2 channels). Sources keep
    // their settings; what was playing stops. False (logged) when loopback is not available.
    bool OpenLoopback(int frequency = 48000, int channels = 1);
    // Brings every source up to date and renders the next frames of the loopback device
    // (interleaved); empty without one.
    std::vector<float> RenderLoopback(int frames);

    bool paused() const { return paused_; }
    void SetPaused(bool p);
    float listenerVolume() const { return volume_; }
    void SetListenerVolume(float v) { volume_ = v; }
    // The ears' world position this frame.
    Vector3 listenerPosition() const;

    void RegisterSource(AudioSource* s);
    void UnregisterSource(AudioSource* s);
    void RegisterListener(AudioListener* l);
    void UnregisterListener(AudioListener* l);
    AudioListener* activeListener() const;

    // Pushes listener and source state to the device now (the loop does it every frame).
    void UpdateOutput();

private:
    void CloseDevice();

    std::unique_ptr<AudioDevice> device_;
    bool triedDefault_ = false;
    bool paused_ = false;
    float volume_ = 1;
    ListenerId focusListener_ = 0;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
};

} // namespace engine
