/*
 * Keeps the lists of live sources and listeners and drives them against one sound device.
 * UpdateOutput does the work: it places the ears, drops dead references and passes the ears, the
 * pause and the focus state to each active source. It runs at render time, and also at once when
 * the focus or pause changes and before loopback rendering.
 */
#include "engine/audio/AudioModule.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"

namespace engine {

// Sound stops the moment the app loses the focus or goes to the background, and plays on when it
// comes back (the game's own pause keeps its sounds muted through its mixers).
AudioModule::AudioModule() {
    focusListener_ = Application::focusChanged.AddListener([this](bool) { UpdateOutput(); });
}

AudioModule::~AudioModule() {
    // The callback captures this, so it must be gone before the module is.
    Application::focusChanged.RemoveListener(focusListener_);
    CloseDevice();
}

AudioModule& AudioModule::Get() { return Engine::Current().GetOrAddModule<AudioModule>(); }

// Every source asks each frame; the engine's module lookup is cached per type.
AudioModule* AudioModule::Find() { return Engine::HasCurrent() ? Engine::Current().GetModule<AudioModule>() : nullptr; }

AudioDevice* AudioModule::device() {
    if (!device_ && !triedDefault_) {
        // Set before the attempt, so a failed open is not repeated on every sound.
        triedDefault_ = true;
        device_ = AudioDevice::OpenDefault();
    }
    return device_.get();
}

void AudioModule::CloseDevice() {
    // Voices belong to the device and ReleaseVoices reaches it through openDevice(), so sources
    // let go before the reset.
    for (auto& r : sources_)
        if (AudioSource* s = r.get()) s->ReleaseVoices();
    device_.reset();
}

bool AudioModule::OpenLoopback(int frequency, int channels) {
    CloseDevice();
    // Keeps device() from opening the system output if the loopback device fails.
    triedDefault_ = true;
    device_ = AudioDevice::OpenLoopback(frequency, channels);
    return device_ != nullptr;
}

std::vector<float> AudioModule::RenderLoopback(int frames) {
    UpdateOutput();
    if (!device_ || !device_->loopback()) return {};
    return device_->Render(frames);
}

void AudioModule::SetPaused(bool p) {
    if (paused_ == p) return;
    paused_ = p;
    UpdateOutput();
}

void AudioModule::RegisterSource(AudioSource* s) {
    // A source listed twice would be updated twice a frame.
    for (const auto& r : sources_)
        if (r.get() == s) return;
    sources_.emplace_back(s);
}

void AudioModule::UnregisterSource(AudioSource* s) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [s](const Ref<AudioSource>& r) { return !r || r.get() == s; }),
                   sources_.end());
}

void AudioModule::RegisterListener(AudioListener* l) {
    // Leaving first moves a listener that registers again to the end of the list, where
    // activeListener looks first.
    UnregisterListener(l);
    listeners_.emplace_back(l);
}

void AudioModule::UnregisterListener(AudioListener* l) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [l](const Ref<AudioListener>& r) { return !r || r.get() == l; }),
                     listeners_.end());
}

AudioListener* AudioModule::activeListener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

Vector3 AudioModule::listenerPosition() const {
    const AudioListener* l = activeListener();
    return l ? l->transform()->position() : Vector3{};
}

void AudioModule::UpdateOutput() {
    const AudioListener* l = activeListener();
    // The ears are worked out even without a device, since sources are still updated then and drop
    // one-shots by the clock.
    const Vector3 ears = l ? l->transform()->position() : Vector3{};
    if (device_) {
        if (l) device_->SetListener(ears, l->transform()->forward(), l->transform()->up());
        else device_->SetListener({}, {0, 0, 1}, {0, 1, 0});
    }
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) { return !r; }), sources_.end());
    // Focus is passed apart from the pause because a source may ignore the pause but not the loss
    // of focus.
    const bool away = !Application::isFocused();
    for (std::size_t i = 0; i < sources_.size(); ++i)
        if (AudioSource* s = sources_[i].get(); s && s->isActiveAndEnabled()) s->UpdateOutput(ears, paused_, away);
}

void AudioModule::OnRender() { UpdateOutput(); }

} // namespace engine
