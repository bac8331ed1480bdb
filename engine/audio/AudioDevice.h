#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class AudioClip;

// The sound output on OpenAL Soft: a device with one context, voices (OpenAL sources) that play
// clips, and the listener. Positions are the engine's (y up, z forward). Either the system's
// default output (ALSOFT_DRIVERS chooses the backend; "null" plays into nothing) or a loopback
// device that renders samples only when asked, for tests. Clips are uploaded on first use and
// released when the clip goes. Main thread only; one device is open at a time.
class AudioDevice {
public:
    using Voice = std::uint32_t;

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // nullptr (logged) when no output can be opened.
    static std::unique_ptr<AudioDevice> OpenDefault();
    // Sends sound to OpenAL's null output (runs without a sound device), unless ALSOFT_DRIVERS
    // already says otherwise. Only before the first device opens: OpenAL picks its backend once;
    // false (logged) after that.
    static bool PreferNullOutput();
    // Float output at a rate (8000..192000 Hz) with 1 or 2 channels; nullptr (logged) when the
    // OpenAL library lacks loopback rendering or the format.
    static std::unique_ptr<AudioDevice> OpenLoopback(int frequency, int channels);

    bool loopback() const;
    int frequency() const;
    int channels() const;
    const std::string& deviceName() const;

    // Renders the next frames of a loopback device as interleaved floats (empty otherwise).
    std::vector<float> Render(int frames);

    // Idle voices kept for reuse: OpenAL allocates each time it makes a voice or changes what a
    // voice plays, so voices let go of stay idle, holding their clip, up to this many.
    static constexpr int kIdleVoices = 32;

    // A voice; 0 when the device has no more. An idle one is taken first, one holding `clip`
    // already if there is one.
    Voice CreateVoice(const AudioClip* clip = nullptr);
    // Stops the voice and lets go of it (it goes idle while fewer than kIdleVoices are).
    void DestroyVoice(Voice v);
    // Stops the voice and has it play `clip` (nullptr: nothing); returns the voice to use from
    // now on. A voice whose clip would change is traded for an idle one that holds the clip, or
    // for a new one while the idle voices are fewer than kIdleVoices; the voice given then goes
    // idle, holding its clip. So sources that switch among a few clips stop costing OpenAL
    // allocations once every clip has its voices.
    [[nodiscard]] Voice SetClip(Voice v, const AudioClip* clip);
    // Voices idle now.
    int idleVoices() const;
    void Play(Voice v);
    void Pause(Voice v);
    void Stop(Voice v);
    bool IsPlaying(Voice v) const;
    bool IsPaused(Voice v) const;
    // Playback position in seconds of the clip.
    float Offset(Voice v) const;
    void SetOffset(Voice v, float seconds);
    // Gain (linear, >= 0), pitch (> 0), loop; a positioned voice pans by its world place around
    // the listener (distance attenuation is the caller's, inside the gain); an unpositioned one
    // sits at `position` relative to the listener (zero: straight to the output, unpanned).
    void SetParams(Voice v, float gain, float pitch, bool loop, bool positioned, const Vector3& position);
    void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up);

    // The clip's buffer on the open device is released (AudioClip calls this when it goes).
    static void ForgetClip(std::uint64_t clipId);

private:
    struct Impl;
    explicit AudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
