#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Checks a TrueType file before stb_truetype reads it. stb_truetype follows the file's offsets
// without bounds checks, so every offset it reads through 32-bit values (tables, character map
// groups, glyph locations, pair-class tables) is checked against the file here, composite glyphs
// must not refer to themselves, and the font is then read from a copy followed by kGuardBytes of
// zeros, which every walk through 16-bit offsets stays within.
class FontFileCheck {
public:
    static constexpr std::size_t kGuardBytes = 1u << 20;

    // True when stb_truetype can read the font safely; otherwise false with the reason in `why`.
    static bool Check(const std::vector<std::uint8_t>& bytes, std::string& why);
};

} // namespace engine
