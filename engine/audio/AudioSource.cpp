/*
 * Plays one clip and any overlapping one-shots through device voices. Play and PlayOneShot take a
 * voice, send its settings through Apply and start it; UpdateOutput then follows holds, resends
 * changed settings and gives back the voices of ended sounds. Two reasons for silence are kept
 * apart, userPaused_ for the source's own Pause and heldByListener_ for the global pause or lost
 * focus, and both must clear before UnPause or UpdateOutput resumes a voice. Without a device, end
 * times on the real-time clock stand in for voices.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"

namespace engine {

// The names are strings of their own, so renaming a member leaves its registered name alone, and a
// new setting needs a line here to be registered.
ENGINE_REGISTER(AudioSource) {
    t.Field("clip", &AudioSource::clip);
    t.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    t.Field("mute", &AudioSource::mute);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("loop", &AudioSource::loop);
    t.Field("priority", &AudioSource::priority);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("stereoPan", &AudioSource::stereoPan);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("reverbZoneMix", &AudioSource::reverbZoneMix);
    t.Field("dopplerLevel", &AudioSource::dopplerLevel);
    t.Field("spread", &AudioSource::spread);
    t.Field("rolloffMode", &AudioSource::rolloffMode);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    t.Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
    t.Method("Pause", &AudioSource::Pause);
    t.Method("UnPause", &AudioSource::UnPause);
}

namespace {
// Neither creates the module nor opens an output, so stopping or releasing a source has no such
// side effect. Starting a sound goes through AudioModule::device() instead, which may open one.
AudioDevice* OpenDevice() {
    AudioModule* m = AudioModule::Find();
    return m ? m->openDevice() : nullptr;
}
double Now() { return Time::realtimeSinceStartup(); }
// Keeps the pitch positive, as the device requires and as the divisions by it need: 0 or -1
// becomes 0.01, and NaN or infinity becomes 1.
float SafePitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.01f, 100.0f) : 1.0f; }
} // namespace

float AudioSource::DistanceGain(float distance) const {
    const float mn = std::max(minDistance, 1e-4f);
    // The far distance is never below the near one, whatever the fields hold.
    const float mx = std::max(maxDistance, mn);
    if (rolloffMode == RolloffMode::Linear) {
        // With no span between the distances the fade becomes a step, which also avoids dividing
        // by zero.
        if (mx <= mn) return distance <= mn ? 1.0f : 0.0f;
        // With distances 1 and 5, a listener 2 away gets (5 - 2) / 4 = 0.75.
        return Mathf::Clamp01((mx - distance) / (mx - mn));
    }
    if (distance <= mn) return 1.0f;
    // Inverse distance: with a near distance of 1, a listener 4 away gets 0.25. Past maxDistance
    // the gain stops falling but does not reach zero; with 500 it stays at 0.002.
    return mn / std::min(distance, mx);
}

float AudioSource::OutputGain(const Vector3& listener) const {
    if (mute) return 0;
    float g = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
    if (outputAudioMixerGroup) g *= outputAudioMixerGroup->EffectiveGain();
    if (!ignoreListenerVolume)
        if (AudioModule* m = AudioModule::Find()) g *= m->listenerVolume();
    if (spatialBlend > 0) {
        const float d = (transform()->position() - listener).magnitude();
        // The blend mixes full level with the distance gain: at 0.5, a distance gain of 0.2
        // becomes 0.6.
        g *= Mathf::Lerp(1.0f, DistanceGain(d), Mathf::Clamp01(spatialBlend));
    }
    return g;
}

// Sends a voice its settings only when they differ from `sent`, the record of what that voice got
// last. A record that is not valid forces a send, so it must be reset whenever the voice behind it
// changes.
void AudioSource::Apply(std::uint32_t voice, float scale, const Vector3& listener, bool looping, Sent& sent) const {
    AudioDevice* dev = OpenDevice();
    if (!dev || !voice) return;
    Sent now;
    now.valid = true;
    now.gain = OutputGain(listener) * scale;
    now.pitch = SafePitch(pitch);
    now.loop = looping;
    now.positioned = spatialBlend > 0;
    if (now.positioned) {
        now.position = transform()->position();
    } else if (stereoPan != 0) {
        // A 2D source pans by a direction in front of the listener.
        const float a = Mathf::Clamp(stereoPan, -1.0f, 1.0f) * 90.0f * Mathf::Deg2Rad;
        // The pan turns up to 90 degrees either way: 1 gives (1, 0, 0), fully right, and 0.5 gives
        // about (0.71, 0, 0.71).
        now.position = Vector3{std::sin(a), 0, std::cos(a)};
    }
    if (sent.valid && sent.gain == now.gain && sent.pitch == now.pitch && sent.loop == now.loop &&
        sent.positioned == now.positioned && sent.position == now.position)
        return;
    dev->SetParams(voice, now.gain, now.pitch, now.loop, now.positioned, now.position);
    sent = now;
}

bool AudioSource::heldByListener() const {
    AudioModule* m = AudioModule::Find();
    return m && m->paused() && !ignoreListenerPause;
}

void AudioSource::Play() {
    if (!clip) return;
    AudioModule& m = AudioModule::Get();
    AudioDevice* dev = m.device();
    playing_ = true;
    userPaused_ = false;
    // Used by isPlaying when there is no voice. A 3 second clip at pitch 1.5 ends 2 seconds from
    // now; a later change of pitch does not move the time.
    endsAt_ = loop ? std::numeric_limits<double>::infinity() : Now() + clip->length() / SafePitch(pitch);
    heldByListener_ = heldByListener();
    if (!dev) return;
    if (!voice_) {
        voice_ = dev->CreateVoice(clip.get());
        sent_ = Sent{};
    }
    if (!voice_) return;
    const std::uint32_t had = voice_;
    // The voice may be an older one with another clip, or an idle one that CreateVoice found, so
    // the clip is set each time. SetClip can return a different voice, and the one passed in must
    // not be used after that.
    voice_ = dev->SetClip(voice_, clip.get());
    if (voice_ != had) sent_ = Sent{};  // a voice traded for one holding the clip
    voiceClip_ = clip.get();
    Apply(voice_, 1, m.listenerPosition(), loop, sent_);
    dev->Play(voice_);
    // Started and then paused, so that the voice reads as paused. UpdateOutput would take a voice
    // that was never started for one that has ended.
    if (heldByListener_) dev->Pause(voice_);
}

void AudioSource::Stop() {
    playing_ = false;
    userPaused_ = false;
    if (AudioDevice* dev = OpenDevice()) {
        dev->Stop(voice_);
        // One-shots give their voices back, while the main voice is only stopped and stays with
        // the source for the next Play.
        for (const OneShot& o : oneShots_) dev->DestroyVoice(o.voice);
    }
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (!playing_ || userPaused_) return;
    userPaused_ = true;
    if (AudioDevice* dev = OpenDevice()) {
        dev->Pause(voice_);
        for (const OneShot& o : oneShots_) dev->Pause(o.voice);
    }
}

void AudioSource::UnPause() {
    if (!userPaused_) return;
    userPaused_ = false;
    // The global hold still stands. With userPaused_ now false, UpdateOutput resumes the voices
    // when the hold ends.
    if (heldByListener_) return;
    if (AudioDevice* dev = OpenDevice()) {
        // Only a paused voice is resumed; Play on one that has ended would start its clip again.
        if (dev->IsPaused(voice_)) dev->Play(voice_);
        for (const OneShot& o : oneShots_)
            if (dev->IsPaused(o.voice)) dev->Play(o.voice);
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioModule& m = AudioModule::Get();
    AudioDevice* dev = m.device();
    OneShot o;
    o.clip = oneShot;
    o.volumeScale = std::max(0.0f, volumeScale);
    o.endsAt = Now() + oneShot->length() / SafePitch(pitch);
    if (dev) {
        o.voice = dev->CreateVoice(oneShot.get());
        // Out of voices, the one-shot is dropped. Without a device it is still listed below, with
        // no voice, and expires by its end time.
        if (!o.voice) return;
        o.voice = dev->SetClip(o.voice, oneShot.get());
        Apply(o.voice, o.volumeScale, m.listenerPosition(), false, o.sent);
        dev->Play(o.voice);
        if (heldByListener() || userPaused_) dev->Pause(o.voice);
    }
    oneShots_.push_back(std::move(o));
}

bool AudioSource::isPlaying() const {
    if (!playing_ || userPaused_) return false;
    // A paused voice counts as playing here: userPaused_ is already ruled out, so the pause comes
    // from the listener or the focus.
    if (AudioDevice* dev = OpenDevice(); dev && voice_) return dev->IsPlaying(voice_) || dev->IsPaused(voice_);
    return Now() < endsAt_;
}

float AudioSource::time() const {
    if (AudioDevice* dev = OpenDevice(); dev && voice_) return dev->Offset(voice_);
    return 0;
}

void AudioSource::SetTime(float seconds) {
    if (AudioDevice* dev = OpenDevice(); dev && voice_) dev->SetOffset(voice_, seconds);
}

void AudioSource::UpdateOutput(const Vector3& listener, bool listenerPaused, bool appAway) {
    AudioDevice* dev = OpenDevice();
    // ignoreListenerPause lifts only the global pause; being away from the app holds every source.
    const bool hold = (listenerPaused && !ignoreListenerPause) || appAway;
    if (hold != heldByListener_) {
        // Recorded even while the source is paused by its own Pause, whose voices are left alone,
        // because UnPause reads it to decide whether to resume.
        heldByListener_ = hold;
        if (dev && !userPaused_) {
            auto change = [&](std::uint32_t v) {
                // Checking the state first keeps a voice that has already ended from being started
                // again when the hold lifts.
                if (hold && dev->IsPlaying(v)) dev->Pause(v);
                else if (!hold && dev->IsPaused(v)) dev->Play(v);
            };
            if (playing_) change(voice_);
            for (const OneShot& o : oneShots_) change(o.voice);
        }
    }
    if (dev) {
        if (voice_) {
            Apply(voice_, 1, listener, loop, sent_);
            // A clip that ended on its own is no longer playing, and its voice goes idle for the
            // next sound of any source (one holding the clip is taken first).
            if (playing_ && !userPaused_ && !dev->IsPlaying(voice_) && !dev->IsPaused(voice_)) {
                playing_ = false;
                dev->DestroyVoice(voice_);
                voice_ = 0;
                voiceClip_ = nullptr;
                sent_ = Sent{};
            }
        }
        // An ended one-shot's voice goes back to the device before its entry is erased, since the
        // entry holds the only record of that voice.
        for (auto it = oneShots_.begin(); it != oneShots_.end();) {
            if (!dev->IsPlaying(it->voice) && !dev->IsPaused(it->voice)) {
                dev->DestroyVoice(it->voice);
                it = oneShots_.erase(it);
            } else {
                Apply(it->voice, it->volumeScale, listener, false, it->sent);
                ++it;
            }
        }
    } else {
        const double now = Now();
        oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [now](const OneShot& o) { return now >= o.endsAt; }),
                        oneShots_.end());
    }
}

void AudioSource::ReleaseVoices() {
    if (AudioDevice* dev = OpenDevice()) {
        // Voices go back while their numbers are still known; the fields are cleared even without
        // a device, so no old number is used on a later one.
        dev->DestroyVoice(voice_);
        for (const OneShot& o : oneShots_) dev->DestroyVoice(o.voice);
    }
    voice_ = 0;
    sent_ = Sent{};
    voiceClip_ = nullptr;
    oneShots_.clear();
    playing_ = false;
}

void AudioSource::OnEnable() {
    AudioModule::Get().RegisterSource(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Disabling keeps the main voice for a later Play; OnDestroy is what gives it back.
    Stop();
    if (AudioModule* m = AudioModule::Find()) m->UnregisterSource(this);
}

void AudioSource::OnDestroy() { ReleaseVoices(); }

SceneObject* AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float vol) {
    if (!c) return nullptr;
    SceneObject* o = SceneObject::Create("One shot audio");
    o->transform()->SetPosition(position);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = c;
    s->spatialBlend = 1;
    s->volume = vol;
    // Play comes after the settings because it reads the clip and works out the first gain from
    // volume and distance.
    s->Play();
    // Game seconds: a paused game keeps the sound object (and the sound is held by the pause).
    SceneObject::Destroy(o, c->length() * std::max(Time::timeScale(), 0.01f));
    return o;
}

} // namespace engine
