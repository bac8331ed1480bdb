/*
 * Builds small WAV files in memory, decodes them with AudioClip::FromWav and compares the
 * resulting floats with values worked out by hand. Wav assembles the bytes and Bytes turns typed
 * samples into the raw data it takes, so a case is one table row of encoding, input and
 * expectation. Damaged or unsupported files go through the same builder and must give null plus a
 * logged error. The last test instead loads sounds through Resources, so it needs the game content
 * to be reachable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {
// A WAV file in memory: header fields as given, samples as raw bytes.
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data,
                              bool extensible = false, std::uint32_t claimedDataSize = 0) {
    std::vector<std::uint8_t> b;
    auto put = [&](std::uint32_t v, int n) {
        // Lowest byte first, as WAV stores its numbers: put(0xFFFE, 2) appends FE then FF.
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    put(0, 4);  // readers should not need the RIFF size
    tag("WAVE");
    tag("LIST");  // a chunk to skip
    // The size says 3 but four bytes follow, because RIFF chunks are padded to an even length. A
    // reader that skips just 3 lands on the padding byte and misses "fmt ".
    put(3, 4);
    for (std::uint8_t c : {'a', 'b', 'c', '\0'}) b.push_back(c);  // odd size plus padding byte
    tag("fmt ");
    // 40 is the 16 basic bytes plus the extension written below: 2 + 2 + 4 + 2 + 14 = 24.
    put(extensible ? 40 : 16, 4);
    put(extensible ? 0xFFFE : format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    if (extensible) {
        put(22, 2);
        put(bits, 2);
        put(0, 4);
        // In the extensible form the real encoding sits here, while the main format field holds
        // 0xFFFE. The 14 bytes after it stay zero, so the reader has to accept the format from
        // these two bytes alone.
        put(format, 2);
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    tag("data");
    // A nonzero claimedDataSize lets the header promise more bytes than follow; 0 means the true
    // size.
    put(claimedDataSize ? claimedDataSize : static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

template <typename T> std::vector<std::uint8_t> Bytes(const std::vector<T>& v) {
    std::vector<std::uint8_t> out(v.size() * sizeof(T));
    std::memcpy(out.data(), v.data(), out.size());
    return out;
}
} // namespace

TEST(AudioClip, ReadsWavEncodings) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int channels;
        std::vector<float> samples;
    };
    const std::vector<std::int16_t> pcm16{0, 16384, -32768, 32767};
    const std::vector<float> f32{0.0f, 0.5f, -1.0f, 0.25f};
    const std::vector<double> f64{0.125, -0.5};
    // Integers are divided by half their range. 8-bit samples are unsigned around 128, so 192
    // gives (192 - 128) / 128 = 0.5; the 24-bit bytes 00 00 C0 are 0xC00000, which sign-extends to
    // -4194304 and gives -0.5.
    const Case cases[] = {
        {"8-bit", Wav(1, 1, 22050, 8, {128, 192, 0, 255}), 1, {0, 0.5f, -1, 127 / 128.0f}},
        {"16-bit stereo", Wav(1, 2, 44100, 16, Bytes(pcm16)), 2, {0, 0.5f, -1, 32767 / 32768.0f}},
        {"24-bit", Wav(1, 1, 48000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 1, {0.5f, -0.5f}},
        {"32-bit", Wav(1, 1, 48000, 32, {0, 0, 0, 0x40}), 1, {0.5f}},
        {"float", Wav(3, 1, 48000, 32, Bytes(f32)), 1, f32},
        {"double", Wav(3, 1, 48000, 64, Bytes(f64)), 1, {0.125f, -0.5f}},
        {"extensible 16-bit", Wav(1, 1, 48000, 16, Bytes(pcm16), true), 1, {0, 0.5f, -1, 32767 / 32768.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::FromWav(c.file, c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        ASSERT_EQ(clip->data().size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(clip->data()[i], c.samples[i], 1e-6f);
    }
    auto stereo = AudioClip::FromWav(cases[1].file, "s");
    // samples() counts frames per channel: the four values in data() are two stereo frames.
    EXPECT_EQ(stereo->samples(), 2);
    EXPECT_EQ(stereo->frequency(), 44100);
    EXPECT_FLOAT_EQ(stereo->length(), 2.0f / 44100);
}

TEST(AudioClip, BadFilesAreReportedAndRefused) {
    const std::vector<std::uint8_t> pcm{0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* message;
    };
    std::vector<std::uint8_t> noData = Wav(1, 1, 8000, 16, pcm);
    // Cuts the four sample bytes and the 8-byte "data" tag and size, so the file ends right after
    // its fmt chunk.
    noData.resize(noData.size() - pcm.size() - 8);
    const Case cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!', '!', '!', '!'}, "not a WAV file"},
        {"adpcm", Wav(2, 1, 8000, 4, pcm), "unsupported encoding 2"},
        {"surround", Wav(1, 6, 8000, 16, std::vector<std::uint8_t>(24)), "6 channels"},
        {"12-bit", Wav(1, 1, 8000, 12, pcm), "12 bits"},
        {"no data", noData, "no data chunk"},
        {"rate", Wav(1, 1, 10, 16, pcm), "sample rate 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so an earlier case's message cannot satisfy this one.
        LogCapture log;
        EXPECT_EQ(AudioClip::FromWav(c.file, c.name), nullptr);
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.name, LogLevel::Error));
    }
    // A data chunk cut short keeps the whole frames that are there.
    LogCapture log;
    // Five bytes arrive where 400 were promised. A 16-bit stereo frame takes 4 bytes, so one frame
    // is kept and the fifth byte dropped.
    auto cut = AudioClip::FromWav(Wav(1, 2, 8000, 16, {1, 0, 2, 0, 3}, false, 400), "cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->samples(), 1);
    EXPECT_TRUE(log.Contains("cut short", LogLevel::Warning));
    // Samples made in code out of range are clipped, and a partial frame is refused.
    auto loud = AudioClip::Create("loud", {2.0f, -3.0f, NAN}, 1, 8000);
    // NaN has no nearest limit to clip to and becomes silence.
    EXPECT_EQ(loud->data(), (std::vector<float>{1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(AudioClip::Create("odd", {0.1f, 0.2f, 0.3f}, 2, 8000), nullptr);
}

TEST(AudioClip, GameSoundsLoadFromContent) {
    for (const char* path : {"Sounds/Crash/Crash1", "Sounds/Crash/Crash6", "Sounds/Scrape", "Sounds/Glass", "Sounds/Engine",
                             "Sounds/UI/Click"}) {
        auto clip = Resources::Load<AudioClip>(path);
        ASSERT_TRUE(clip) << path;
        EXPECT_GT(clip->length(), 0.05f) << path;
        float peak = 0;
        for (float s : clip->data()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << path;  // not silent
    }
}
