/*
 * Converts colours between sRGB and linear values, and to and from text. ToHex and FromHex share a
 * scale of 255 steps per channel, so channels within [0, 1] survive a round trip to within half a
 * step.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <ostream>

namespace engine {

namespace {

// Near zero the sRGB curve is a straight line; negative inputs take that branch too, so pow never
// gets a negative base.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToGamma(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* const kDigits = "0123456789ABCDEF";

void AppendByte(std::string& s, float channel) {
    // Clamping first keeps out-of-range channels from indexing past kDigits. 0.5 gives 127.5,
    // rounds to 128 and is written as "80".
    const int v = static_cast<int>(std::lround(Mathf::Clamp01(channel) * 255.0f));
    s += kDigits[v >> 4];
    s += kDigits[v & 15];
}

} // namespace

Color Color::linear() const { return {ToLinear(r), ToLinear(g), ToLinear(b), a}; }
Color Color::gamma() const { return {ToGamma(r), ToGamma(g), ToGamma(b), a}; }

bool Color::FromHex(std::string_view text, Color& out) {
    const bool shapeOk = (text.size() == 7 || text.size() == 9) && text[0] == '#';
    // Alpha starts at 1 because the seven-character form never writes it.
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool ok = shapeOk;
    for (size_t i = 1; ok && i < text.size(); i += 2) { // size is odd: pairs at 1, 3, 5 (, 7)
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            ok = false;
            break;
        }
        // In "#FF8000", i = 3 reads "80" and stores 128 / 255 in channels[1].
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) return false;
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

std::string Color::ToHex(bool withAlpha) const {
    std::string s = "#";
    AppendByte(s, r);
    AppendByte(s, g);
    AppendByte(s, b);
    if (withAlpha) AppendByte(s, a);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

} // namespace engine
