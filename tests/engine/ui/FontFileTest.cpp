// Font files from outside: a damaged or hostile file is refused with its reason, never read out
// of bounds (the sanitizer run shows any stray read), and the real font still draws.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontFileCheck.h"

using namespace engine;

namespace {
// The tests read this installed file at run time. On a machine without it Real() gives an empty
// vector, which the parameterised test reports with this path.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::uint8_t> Real() {
    std::ifstream in(kDejaVu, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Reads n bytes with the highest first, as TrueType stores its numbers: bytes 01 02 give 0x0102.
// It does no range check, so the caller must keep at + n within the buffer.
std::uint32_t Get(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
}
// The inverse of Get: it fills from the last byte backwards while v shifts down, so bits above the
// n bytes are dropped.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<std::uint8_t>(v);
}
// Directory record of a table (12 + 16 * index), or 0.
std::size_t Record(const std::vector<std::uint8_t>& b, const char* tag) {
    // The 2-byte table count stands at offset 4, and the 16-byte records follow the 12-byte
    // header.
    for (std::uint32_t i = 0; i < Get(b, 4, 2); ++i)
        if (std::memcmp(&b[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
    return 0;
}
// A record holds tag, checksum, offset and length, 4 bytes each, so the table's offset is 8 bytes
// in. The tag must exist: Record's 0 for a missing one would be taken as a position.
std::size_t TableAt(const std::vector<std::uint8_t>& b, const char* tag) { return Get(b, Record(b, tag) + 8, 4); }

// The first composite glyph's first component made to be the glyph itself.
void SelfComposite(std::vector<std::uint8_t>& b) {
    const std::size_t glyf = TableAt(b, "glyf"), loca = TableAt(b, "loca"), head = TableAt(b, "head");
    // The 2 bytes at head + 50 choose the form of the glyph locations: 1 means 4-byte offsets,
    // otherwise 2-byte values that hold half the offset, hence the doubling below.
    const bool longLoca = Get(b, head + 50, 2) == 1;
    const std::uint32_t glyphs = Get(b, TableAt(b, "maxp") + 4, 2);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        const std::size_t at = glyf + (longLoca ? Get(b, loca + 4 * g, 4) : 2 * Get(b, loca + 2 * g, 2));
        const std::size_t next = glyf + (longLoca ? Get(b, loca + 4 * g + 4, 4) : 2 * Get(b, loca + 2 * g + 2, 2));
        // An empty glyph has equal start and end and no header to read. In the others a negative
        // contour count marks a composite.
        if (next > at && static_cast<std::int16_t>(Get(b, at, 2)) < 0) {
            // The glyph header takes 10 bytes and the component's flags 2 more, so its glyph index
            // lies at 12. Writing g there closes a loop of one step.
            Put(b, at + 12, g, 2);
            return;
        }
    }
    // Without this the case would go on with an undamaged font and fail for a misleading reason.
    ADD_FAILURE() << "no composite glyph to damage";
}

// One way to damage the real font in place, with the start of the reason expected in the log. The
// name also becomes the test's name, so it must be unique and a valid identifier.
struct HostileFont {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
};
} // namespace

class HostileFontFile : public ::testing::TestWithParam<HostileFont> {};

TEST_P(HostileFontFile, IsRefusedWithItsReason) {
    std::vector<std::uint8_t> bytes = Real();
    ASSERT_FALSE(bytes.empty()) << kDejaVu;
    GetParam().damage(bytes);
    // The capture has to exist before the font is loaded, since the refusal is logged during
    // FromMemory.
    LogCapture log;
    EXPECT_EQ(Font::FromMemory(bytes, "hostile"), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Font \"hostile\": cannot be used (") + GetParam().reason, LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFontFile,
    ::testing::Values(
        HostileFont{"Empty", [](auto& b) { b.clear(); }, "too short"},
        HostileFont{"Text", [](auto& b) { b.assign({'h', 'e', 'l', 'l', 'o', '!'}); }, "not a TrueType font"},
        HostileFont{"Collection", [](auto& b) { std::memcpy(b.data(), "ttcf", 4); }, "font collections"},
        HostileFont{"Truncated", [](auto& b) { b.resize(b.size() / 2); }, "a table lies past the end"},
        HostileFont{"DirectoryPastTheEnd", [](auto& b) { Put(b, 4, 0xffff, 2); }, "its table directory runs past"},
        HostileFont{"TableOffsetFarAway", [](auto& b) { Put(b, Record(b, "cmap") + 8, 0x7fffffff, 4); },
                    "a table lies past the end"},
        HostileFont{"NoHorizontalMetrics", [](auto& b) { Put(b, TableAt(b, "hhea") + 34, 0, 2); },
                    "its horizontal metrics"},
        HostileFont{"GlyphOutsideItsTable", [](auto& b) {
                        // Entry 5 is both the start of glyph 5 and the end of glyph 4. Its width,
                        // 4 or 2 bytes, must follow the font's own format, or the write would hit
                        // another entry.
                        const bool longLoca = Get(b, TableAt(b, "head") + 50, 2) == 1;
                        Put(b, TableAt(b, "loca") + (longLoca ? 4 : 2) * 5, longLoca ? 0xfffffff0u : 0xfff0u, longLoca ? 4 : 2);
                    },
                    "a glyph lies outside"},
        HostileFont{"CompositeOfItself", SelfComposite, "a composite glyph is made of itself"},
        HostileFont{"MoreGlyphsThanLocations", [](auto& b) { Put(b, TableAt(b, "maxp") + 4, 0xffff, 2); },
                    "its glyph locations are too short"},
        HostileFont{"CharacterMapFarAway", [](auto& b) {
                        const std::size_t cmap = TableAt(b, "cmap");
                        // Each encoding record is 8 bytes with its offset in the last 4. All are
                        // moved, so it does not matter which one the check or the loader prefers.
                        for (std::uint32_t i = 0; i < Get(b, cmap + 2, 2); ++i) Put(b, cmap + 4 + 8 * i + 4, 0x7ffffff0, 4);
                    },
                    "its character map runs past"}),
    [](const ::testing::TestParamInfo<HostileFont>& c) { return std::string(c.param.name); });

TEST(FontFile, TheInstalledFontPassesAndDraws) {
    std::string why;
    // Guards the refusals above: a check that turned down every file would pass them but fail
    // here.
    ASSERT_TRUE(FontFileCheck::Check(Real(), why)) << why;
    auto font = Font::FromMemory(Real(), "DejaVuSans");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasGlyph(U'A'));
    EXPECT_GT(font->Advance(U'W', 32), font->Advance(U'i', 32));
}

TEST(FontFile, AFileThatCannotBeReadIsNamed) {
    LogCapture log;
    EXPECT_EQ(Font::FromFile("/nonexistent/Broken.ttf"), nullptr);
    EXPECT_TRUE(log.Contains("\"/nonexistent/Broken.ttf\" (not found)", LogLevel::Error));
}
