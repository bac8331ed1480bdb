/*
 * Turns WAV bytes or float samples into clips the sound device can play. File content passes from
 * LoadWav to FromWav, which walks the chunks, checks the format and converts the samples; Create
 * makes the final checks and the clip itself. The device caches a clip's buffer under the clip's
 * id until the destructor tells it to forget that id. A static initializer registers the ".wav"
 * loader.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Starts at 1, so the default id_ of 0 belongs to no finished clip. Ids only count up, which keeps
// the device's cache from giving a new clip an old clip's buffer. Being atomic, the counter gives
// clips made on different threads different ids.
std::atomic<std::uint64_t> g_nextId{1};

// Little-endian read. The top byte is made unsigned before its shift, since 128 or more would not
// fit a signed int there.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Expects a sample size FromWav has accepted. Floats are copied with memcpy because samples in the
// byte buffer need not be aligned.
float SampleAt(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
    // about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
        std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        // Extends the sign of a 24-bit value: bytes FF FF FF read as 16777215 and become -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
    }
}
} // namespace

AudioClip::~AudioClip() { AudioDevice::ForgetClip(id_); }

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, std::vector<float> interleaved, int channels, int frequency) {
    if (channels < 1 || channels > 2) {
        Log::Error("Audio clip \"", name, "\": ", channels, " channels (mono or stereo only)");
        return nullptr;
    }
    if (frequency < 1000 || frequency > 384000) {
        Log::Error("Audio clip \"", name, "\": sample rate ", frequency, " Hz is out of range");
        return nullptr;
    }
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("Audio clip \"", name, "\": ", interleaved.size(), " samples do not make whole ", channels, "-channel frames");
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<AudioClip> c(new AudioClip());
    for (float& s : interleaved)
        if (!(s >= -1.0f && s <= 1.0f)) s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : 0.0f);  // NaN becomes silence
    c->data_ = std::move(interleaved);
    c->channels_ = channels;
    c->frequency_ = frequency;
    c->id_ = g_nextId++;
    c->SetName(name);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<std::uint8_t>& b, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::Error("Audio clip \"", name, "\": ", why);
        return nullptr;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFmt = false;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const std::uint8_t* h = b.data() + pos;
        const std::size_t size = U32(h + 4);
        const std::size_t body = pos + 8;
        const std::size_t avail = b.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return fail("broken format chunk");
            format = U16(b.data() + body);
            channels = U16(b.data() + body + 2);
            rate = static_cast<int>(U32(b.data() + body + 4));
            bits = U16(b.data() + body + 14);
            if (format == 0xFFFE) {  // extensible: the sub-format's first two bytes
                if (size < 40 || avail < 40) return fail("broken extensible format chunk");
                format = U16(b.data() + body + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            data = b.data() + body;
            dataSize = size;
            if (dataSize > avail) {
                Log::Warning("Audio clip \"", name, "\": data chunk cut short (", avail, " of ", size, " bytes); using what is there");
                dataSize = avail;
            }
            // The scan ends at the samples, so the format chunk has to come before them.
            break;
        }
        // A 5-byte chunk at 12 has its body at 20 and the next header at 26, not 25.
        pos = body + size + (size & 1);  // chunks are word aligned
    }
    if (!haveFmt) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    const bool isFloat = format == 3;
    if (format != 1 && format != 3) return fail("unsupported encoding " + std::to_string(format) + " (PCM or float only)");
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return fail("unsupported sample size of " + std::to_string(bits) + " bits");
    if (channels < 1 || channels > 2) return fail(std::to_string(channels) + " channels (mono or stereo only)");
    const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
    // Rounds down, so Create gets whole frames: 16-bit stereo has 4-byte frames, and 4410 bytes
    // give 1102 frames with the last 2 bytes dropped.
    const std::size_t frames = dataSize / frameBytes;
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = SampleAt(data + i * (bits / 8), bits, isFloat);
    return Create(name, std::move(samples), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Audio clip: cannot read \"", file.string(), "\"");
        return nullptr;
    }
    // Stream buffer iterators take the bytes as they are, without skipping whitespace as formatted
    // reads would.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWav(bytes, file.stem().string());
}

void AudioClip::RegisterLoader() {
    Resources::RegisterLoader<AudioClip>({".wav"}, [](const std::string&, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        return LoadWav(file);
    });
}

namespace {
[[maybe_unused]] const bool kLoaderRegistered = (AudioClip::RegisterLoader(), true);
}

} // namespace engine
