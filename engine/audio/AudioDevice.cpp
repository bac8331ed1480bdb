/*
 * Plays clips through OpenAL, on the default output or on a loopback device whose mix is fetched
 * with Render. One device can be open at a time, and a file-wide pointer to it lets dying clips
 * release their buffers. A sound takes a voice with CreateVoice, gives it samples with SetClip,
 * sets its parameters and plays it, then returns it with DestroyVoice. Returned voices wait in a
 * small idle pool with their buffers still attached, so a later sound with the same clip can take
 * one over. SetClip may answer with a different voice from the one it was given, and callers must
 * go on with that one.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using FormatSupportedFn = ALCboolean(ALC_APIENTRY*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
using RenderFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

// Set by the constructor, after setup has succeeded, so a failed open leaves it null and another
// attempt can follow.
AudioDevice* g_open = nullptr;
bool g_openalStarted = false;  // OpenAL has chosen its backend

// Engine space (left-handed, z forward) to OpenAL's (right-handed, -z forward).
void ToAl(const Vector3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}
} // namespace

struct AudioDevice::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int dropped = 0;  // sounds dropped since voices ran out
    int frequency = 0;
    int channels = 2;
    std::string name;
    RenderFn render = nullptr;
    bool floatBuffers = false;
    // Device buffers by clip id, filled by BufferFor and emptied by ForgetClip. Voices playing the
    // same clip share one buffer.
    std::unordered_map<std::uint64_t, ALuint> buffers;
    std::vector<ALuint> voices;  // every voice made, idle ones included
    struct Idle {
        ALuint voice = 0;
        ALuint buffer = 0;  // what it holds
    };
    // Voices waiting for reuse. They stay listed in voices too, so the destructor and ForgetClip
    // reach them there.
    std::vector<Idle> idle;

    // The order matters: OpenAL will not delete a buffer that a source still holds, so the sources
    // go first, then buffers, context and device. This also cleans up after a failed open, when
    // there may be a device but no context.
    ~Impl() {
        if (context) {
            alcMakeContextCurrent(context);
            for (ALuint s : voices) {
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
                alDeleteSources(1, &s);
            }
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    bool Setup(const ALCint* attributes) {
        // Both places that add to the pool check its size against kIdleVoices first, so the vector
        // does not reallocate after this.
        idle.reserve(kIdleVoices);
        context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) return false;
        alDistanceModel(AL_NONE);  // attenuation is computed by the sources themselves
        alDopplerFactor(0.0f);
        floatBuffers = alIsExtensionPresent("AL_EXT_float32") == AL_TRUE;
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        // The device may run at another rate than the one asked for, so its own answer replaces
        // the stored value. If it reports none, the earlier value stays.
        if (rate > 0) frequency = rate;
        const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER);
        name = n ? n : "";
        return true;
    }

    // Uploads a clip's samples on first use and returns the cached buffer after that. Returns 0 on
    // failure and caches nothing, so the next use tries again.
    ALuint BufferFor(const AudioClip& clip) {
        if (auto it = buffers.find(clip.id()); it != buffers.end()) return it->second;
        ALuint b = 0;
        // Clears any older error, so the check after the call sees only what that call caused.
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) {
            Log::Error("Audio: cannot make a buffer for \"", clip.name(), "\"");
            return 0;
        }
        const auto& d = clip.data();
        const ALsizei rate = clip.frequency();
        if (floatBuffers) {
            const ALenum fmt = clip.channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
            alBufferData(b, fmt, d.data(), static_cast<ALsizei>(d.size() * sizeof(float)), rate);
        } else {
            std::vector<std::int16_t> pcm(d.size());
            // Without float support the samples become 16-bit: 1.0 gives 32767, -1.0 gives -32767,
            // and 0.5 gives 16383 because the fraction is cut off.
            for (std::size_t i = 0; i < d.size(); ++i) pcm[i] = static_cast<std::int16_t>(std::clamp(d[i], -1.0f, 1.0f) * 32767.0f);
            const ALenum fmt = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            alBufferData(b, fmt, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), rate);
        }
        if (alGetError() != AL_NO_ERROR) {
            Log::Error("Audio: the device refused the samples of \"", clip.name(), "\"");
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers[clip.id()] = b;
        return b;
    }
};

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { g_open = this; }

AudioDevice::~AudioDevice() {
    // Runs before impl_ is destroyed, so a clip that dies later finds no device and leaves the
    // freed buffers alone.
    if (g_open == this) g_open = nullptr;
}

bool AudioDevice::PreferNullOutput() {
    if (g_openalStarted) {
        Log::Warning("Audio: the null output must be chosen before the first sound device opens");
        return false;
    }
    // The last argument, 0, keeps a value already set in the environment, so a driver chosen from
    // outside wins over this one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenDefault() {
    // Set even if opening fails, since OpenAL may have picked its driver by then and
    // PreferNullOutput would come too late.
    g_openalStarted = true;
    if (g_open) {
        Log::Error("Audio: a sound device is already open");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        Log::Warning("Audio: no sound device could be opened; the game runs silent");
        return nullptr;
    }
    if (!impl->Setup(nullptr)) {
        Log::Warning("Audio: the sound device gave no context; the game runs silent");
        // Dropping impl here closes the device that was opened above.
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int frequency, int channels) {
    g_openalStarted = true;
    if (g_open) {
        Log::Error("Audio: a sound device is already open");
        return nullptr;
    }
    if (frequency < 8000 || frequency > 192000 || channels < 1 || channels > 2) {
        Log::Error("Audio: loopback format ", frequency, " Hz, ", channels, " channels is not offered");
        return nullptr;
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log::Error("Audio: this OpenAL has no loopback rendering (ALC_SOFT_loopback)");
        return nullptr;
    }
    // Loopback calls belong to an extension, so they are looked up at run time and checked before
    // use.
    auto open = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<FormatSupportedFn>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<RenderFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        Log::Error("Audio: the loopback functions are missing");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = open(nullptr);
    if (!impl->device) {
        Log::Error("Audio: cannot open a loopback device");
        return nullptr;
    }
    const ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (!supported(impl->device, frequency, layout, ALC_FLOAT_SOFT)) {
        Log::Error("Audio: loopback format ", frequency, " Hz, ", channels, " channels is not offered");
        return nullptr;
    }
    // Plain mixing: no head-related filtering and no output limiter, so levels are exact.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, layout, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, frequency,
                            ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    impl->loopback = true;
    // Stored before Setup, which may replace the rate with the one the device reports.
    impl->frequency = frequency;
    impl->channels = channels;
    impl->render = render;
    if (!impl->Setup(attrs)) {
        Log::Error("Audio: the loopback device gave no context");
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

bool AudioDevice::loopback() const { return impl_->loopback; }
int AudioDevice::frequency() const { return impl_->frequency; }
int AudioDevice::channels() const { return impl_->channels; }
const std::string& AudioDevice::deviceName() const { return impl_->name; }

std::vector<float> AudioDevice::Render(int frames) {
    std::vector<float> out;
    if (!impl_->loopback || frames <= 0) return out;
    // One float per channel and frame, matching the float format the context was made with: 480
    // stereo frames need 960 values.
    out.resize(static_cast<std::size_t>(frames) * impl_->channels);
    impl_->render(impl_->device, out.data(), frames);
    return out;
}

namespace {
ALuint MakeSource() {
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    // 0 stands for "no voice" throughout this class, so running out of sources needs no separate
    // error path here.
    if (alGetError() != AL_NO_ERROR) return 0;
    if (s) {
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
    return s;
}
} // namespace

// Takes an idle voice if there is one, preferably one that already holds the clip, and makes a new
// source only when the pool is empty. The clip is just a hint: a reused voice may hold another
// clip's buffer and keeps its old parameters, so SetClip and SetParams must follow.
AudioDevice::Voice AudioDevice::CreateVoice(const AudioClip* clip) {
    ALuint s = 0;
    auto& idle = impl_->idle;
    if (!idle.empty()) {
        std::size_t pick = idle.size() - 1;
        if (clip)
            if (auto b = impl_->buffers.find(clip->id()); b != impl_->buffers.end())
                for (std::size_t i = 0; i < idle.size(); ++i)
                    if (idle[i].buffer == b->second) pick = i;
        s = idle[pick].voice;
        // Fills the gap with the last entry, so removal is cheap and the order of the pool carries
        // no meaning.
        idle[pick] = idle.back();
        idle.pop_back();
    } else {
        s = MakeSource();
        if (!s) {
            // One line per shortage, not one per sound: a crash can drop hundreds in a second.
            if (impl_->dropped++ == 0) Log::Warning("Audio: out of voices; sounds are dropped until one is free");
            return 0;
        }
        impl_->voices.push_back(s);
    }
    if (impl_->dropped > 0) {
        Log::Info("Audio: a voice is free again; ", impl_->dropped, " sounds were dropped");
        impl_->dropped = 0;
    }
    return s;
}

void AudioDevice::DestroyVoice(Voice v) {
    if (!v) return;
    auto& vs = impl_->voices;
    auto it = std::find(vs.begin(), vs.end(), v);
    // Handles that are not in the list are ignored.
    if (it == vs.end()) return;
    ALuint s = v;
    alSourceStop(s);
    if (impl_->idle.size() < static_cast<std::size_t>(kIdleVoices)) {
        // The buffer stays attached and is noted in the pool entry, which is how CreateVoice and
        // SetClip find a match later.
        ALint held = 0;
        alGetSourcei(s, AL_BUFFER, &held);
        impl_->idle.push_back({s, static_cast<ALuint>(held)});
        return;
    }
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
    vs.erase(it);
}

AudioDevice::Voice AudioDevice::SetClip(Voice v, const AudioClip* clip) {
    if (!v) return 0;
    // OpenAL refuses to change the buffer of a source that is playing or paused, so the voice is
    // stopped first. This happens even when the clip turns out to be the same.
    alSourceStop(v);
    const ALuint buffer = clip ? impl_->BufferFor(*clip) : 0;
    ALint heldValue = 0;
    alGetSourcei(v, AL_BUFFER, &heldValue);
    const ALuint held = static_cast<ALuint>(heldValue);
    // Covers the same clip again, and also no clip on an empty voice.
    if (held == buffer) return v;
    auto& idle = impl_->idle;
    if (buffer != 0) {
        // Trade with an idle voice that holds the clip: the voice given goes idle in its place.
        for (Impl::Idle& i : idle) {
            if (i.buffer != buffer) continue;
            const ALuint w = i.voice;
            // For example, voice 5 holding buffer 1 wants buffer 2, which idle voice 7 holds: the
            // entry becomes voice 5 with buffer 1, and the caller gets 7. Gain, pitch and position
            // do not move across, so they must be set on the returned voice.
            i = {v, held};
            return w;
        }
        // A voice of its own for the clip while the pool has room: a voice that held another
        // clip goes idle keeping it, ready for the next source that plays that clip.
        if (held != 0 && idle.size() < static_cast<std::size_t>(kIdleVoices)) {
            if (const ALuint w = MakeSource()) {
                impl_->voices.push_back(w);
                alSourcei(w, AL_BUFFER, static_cast<ALint>(buffer));
                idle.push_back({v, held});
                return w;
            }
        }
    }
    // Reached when the voice was empty, the pool is full, no further source could be made, or the
    // buffer is 0. In the last case the voice is left without sound.
    alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
    return v;
}

int AudioDevice::idleVoices() const { return static_cast<int>(impl_->idle.size()); }

void AudioDevice::Play(Voice v) {
    // Resumes a paused voice where it was, but starts a voice that is already playing from the
    // beginning.
    if (v) alSourcePlay(v);
}
void AudioDevice::Pause(Voice v) {
    if (v) alSourcePause(v);
}
void AudioDevice::Stop(Voice v) {
    if (v) alSourceStop(v);
}

bool AudioDevice::IsPlaying(Voice v) const {
    if (!v) return false;
    // Starts as stopped, so a query that fails reads as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool AudioDevice::IsPaused(Voice v) const {
    if (!v) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

float AudioDevice::Offset(Voice v) const {
    if (!v) return 0;
    ALfloat s = 0;
    alGetSourcef(v, AL_SEC_OFFSET, &s);
    return s;
}

void AudioDevice::SetOffset(Voice v, float seconds) {
    // On a voice that is not playing, OpenAL keeps the offset and applies it at the next Play.
    if (v) alSourcef(v, AL_SEC_OFFSET, std::max(0.0f, seconds));
}

void AudioDevice::SetParams(Voice v, float gain, float pitch, bool loop, bool positioned, const Vector3& position) {
    if (!v) return;
    alSourcef(v, AL_GAIN, std::max(0.0f, gain));
    // OpenAL accepts only pitches above zero, so 0 or less becomes 0.01.
    alSourcef(v, AL_PITCH, std::clamp(pitch, 0.01f, 100.0f));
    alSourcei(v, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (positioned) {
        ALfloat p[3];
        ToAl(position, p);
        alSourcei(v, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(v, AL_POSITION, p);
    } else {
        ALfloat p[3];
        ToAl(position, p);
        // Here the position is an offset from the listener, turning with it: (0, 0, 1) stays
        // straight ahead wherever the listener goes.
        alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcefv(v, AL_POSITION, p);
    }
}

void AudioDevice::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
    ALfloat p[3], o[6];
    ToAl(position, p);
    // OpenAL takes the orientation as six floats, forward first and then up.
    ToAl(forward, o);
    ToAl(up, o + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, o);
    alListenerf(AL_GAIN, 1.0f);
}

void AudioDevice::ForgetClip(std::uint64_t clipId) {
    if (!g_open) return;
    auto& buffers = g_open->impl_->buffers;
    auto it = buffers.find(clipId);
    if (it == buffers.end()) return;
    // Voices still holding the buffer (a clip dropped while it plays) let go of it first.
    for (Impl::Idle& i : g_open->impl_->idle)
        if (i.buffer == it->second) i.buffer = 0;
    // Asks OpenAL what each voice holds, because buffers of voices in use are not recorded on this
    // side.
    for (ALuint s : g_open->impl_->voices) {
        ALint b = 0;
        alGetSourcei(s, AL_BUFFER, &b);
        if (static_cast<ALuint>(b) == it->second) {
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
        }
    }
    alDeleteBuffers(1, &it->second);
    buffers.erase(it);
}

} // namespace engine
