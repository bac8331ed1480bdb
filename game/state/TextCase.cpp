/*
 * Upper-cases UTF-8 text one code point at a time: Upper decodes a sequence, UpperOf maps it and
 * Append encodes the result. Bytes that do not form a sequence are copied singly, so damaged text
 * passes through unchanged.
 */
#include "game/state/TextCase.h"

namespace {
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t UpperOf(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xF7 is the division sign inside the letter range; subtracting 32 would turn it into the
    // multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;     // à..þ
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // а..я
    // These capitals lie 80 lower, not 32: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return c - 80;                // ѐ..џ (ё → Ё)
    return c;
}
} // namespace

std::string TextCase::Upper(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) {  // not UTF-8: keep the byte
            out += text[i++];
            continue;
        }
        // The mask strips the length bits: for C3 A9, 0xC3 & 0x1F gives 3, and the loop makes 3 *
        // 64 + 0x29 = 0xE9.
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cb = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is copied, so decoding resumes at the very next byte.
            out += text[i++];
            continue;
        }
        Append(out, UpperOf(c));
        i += static_cast<std::size_t>(len);
    }
    return out;
}
