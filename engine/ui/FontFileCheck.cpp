/*
 * Walks a TrueType file in the order a reader would, from table directory to headers, glyph
 * locations, composite glyphs, character map and kerning, and refuses it at the first problem.
 * Each stage depends on the bounds proved by the ones before it, so the order of the steps
 * matters. Reader does the reading and remembers a failed read in a flag, which lets Check do
 * several reads and test them together. A refusal leaves its reason in `why`; success leaves it
 * empty.
 */
#include "engine/ui/FontFileCheck.h"

#include <map>

namespace engine {

namespace {

// Big-endian reads that fail instead of reading past the file.
struct Reader {
    // A failed read returns 0 and clears `ok`, which nothing sets again, so one test after a group
    // of reads covers the whole group. Positions are 64-bit, so adding 32-bit file offsets cannot
    // wrap around before the comparison with the size.
    const std::vector<std::uint8_t>& b;
    bool ok = true;
    std::uint32_t U16(std::uint64_t at) {
        if (at + 2 > b.size()) return Fail();
        return static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]);
    }
    std::uint32_t U32(std::uint64_t at) {
        if (at + 4 > b.size()) return Fail();
        return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
               static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
    }
    std::uint32_t Fail() {
        ok = false;
        return 0;
    }
};

// Both values come from 32-bit fields but are kept in 64 bits: 0xFFFFFFF0 + 0x20 then gives
// 0x100000010 instead of wrapping to 0x10 and passing the size check.
struct Table {
    std::uint64_t offset = 0, length = 0;
};

// Packs four characters in the order U32 reads them, so "head" becomes 0x68656164 and compares
// directly with a tag from the file. The array size of 5 makes a literal of another length fail to
// compile.
constexpr std::uint32_t Tag(const char (&t)[5]) {
    return static_cast<std::uint32_t>(t[0]) << 24 | static_cast<std::uint32_t>(t[1]) << 16 |
           static_cast<std::uint32_t>(t[2]) << 8 | static_cast<std::uint32_t>(t[3]);
}

// Component glyphs of every composite glyph, as stb_truetype walks them; false when a record
// runs past its glyph, refers to a glyph that does not exist or uses point matching (which
// stb_truetype does not support and stops on).
bool Components(Reader& r, std::uint64_t at, std::uint64_t end, std::uint32_t glyphs, std::vector<std::uint32_t>& out,
                std::string& why) {
    for (bool more = true; more;) {
        if (at + 4 > end) return (why = "a composite glyph runs past its end", false);
        const std::uint32_t flags = r.U16(at), index = r.U16(at + 2);
        if (index >= glyphs) return (why = "a composite glyph refers to a glyph that does not exist", false);
        if (!(flags & 2)) return (why = "a composite glyph places its parts by matching points", false);
        // After flags and index come two arguments, as words or bytes, then an optional scale.
        // Flags 0x2B (32 + 8 + 2 + 1) give 4 + 4 + 2 = 10 bytes, with another record to follow.
        at += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8) at += 2;
        else if (flags & 64) at += 4;
        else if (flags & 128) at += 8;
        // The test at the top covers only the first four bytes, so the full record is tested again
        // once its length is known. Ending exactly at `end` is allowed.
        if (at > end) return (why = "a composite glyph runs past its end", false);
        out.push_back(index);
        more = (flags & 32) != 0;
    }
    return true;
}

} // namespace

bool FontFileCheck::Check(const std::vector<std::uint8_t>& bytes, std::string& why) {
    Reader r{bytes};
    why.clear();
    const std::uint64_t size = bytes.size();
    const std::uint32_t version = r.U32(0);
    if (!r.ok) return (why = "too short to be a font", false);
    if (version == Tag("ttcf")) return (why = "font collections are not read", false);
    if (version == Tag("OTTO")) return (why = "fonts with CFF outlines are not read", false);
    if (version != 0x00010000u && version != Tag("true")) return (why = "not a TrueType font", false);

    // The table directory: stb_truetype takes the first table of each tag.
    const std::uint32_t count = r.U16(4);
    // The directory is a 12-byte header and 16 bytes per table: 10 tables need 172 bytes. When the
    // count itself could not be read it is 0, and this test still refuses the file, which is then
    // shorter than 12 bytes.
    if (12 + 16ull * count > size) return (why = "its table directory runs past the end of the file", false);
    std::map<std::uint32_t, Table> tables;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t rec = 12 + 16ull * i;
        const std::uint32_t tag = r.U32(rec);
        const Table t{r.U32(rec + 8), r.U32(rec + 12)};
        if (!r.ok) return (why = "its table directory runs past the end of the file", false);
        if (t.offset + t.length > size) return (why = "a table lies past the end of the file", false);
        // emplace keeps an existing entry, which is how the first table of a tag wins over later
        // duplicates.
        tables.emplace(tag, t);
    }
    for (const char* name : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"}) {
        const char tag[5] = {name[0], name[1], name[2], name[3], 0};
        if (!tables.count(Tag(tag))) return (why = std::string("it has no \"") + name + "\" table", false);
    }
    // operator[] would insert an empty table for a missing tag; the loop above has already made
    // sure that all seven exist.
    const Table head = tables[Tag("head")], hhea = tables[Tag("hhea")], hmtx = tables[Tag("hmtx")];
    const Table maxp = tables[Tag("maxp")], loca = tables[Tag("loca")], glyf = tables[Tag("glyf")];
    const Table cmap = tables[Tag("cmap")];
    // These lengths reach just past the last header field read below: 50 + 2 in head is within 54,
    // 34 + 2 in hhea is 36, and 4 + 2 in maxp is 6.
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return (why = "a header table is too short", false);
    const std::uint32_t locFormat = r.U16(head.offset + 50);
    if (locFormat > 1) return (why = "its glyph locations have an unknown format", false);
    const std::uint32_t glyphs = r.U16(maxp.offset + 4);
    const std::uint32_t longMetrics = r.U16(hhea.offset + 34);
    if (longMetrics == 0 || hmtx.length < 4ull * longMetrics) return (why = "its horizontal metrics are too short", false);

    // Glyph locations: in order and inside the glyph table.
    const std::uint64_t entry = locFormat ? 4 : 2;
    // There is one entry more than there are glyphs, because glyph g ends where entry g + 1
    // begins. Three glyphs in the short format need 4 × 2 = 8 bytes.
    if (loca.length < entry * (glyphs + 1ull)) return (why = "its glyph locations are too short", false);
    std::vector<std::uint64_t> where(glyphs + 1ull);
    for (std::uint32_t g = 0; g <= glyphs; ++g) {
        const std::uint64_t at = loca.offset + entry * g;
        where[g] = locFormat ? r.U32(at) : 2ull * r.U16(at);
        // The ascending order matters beyond this loop: the sizes below are unsigned differences
        // of neighbouring entries, which would become huge if an entry went backwards. Short
        // entries hold half the offset, hence the doubling above.
        if (where[g] > glyf.length || (g > 0 && where[g] < where[g - 1]))
            return (why = "a glyph lies outside the glyph table", false);
    }

    // Composite glyphs: records in bounds, and no glyph made (at any depth) of itself.
    std::vector<std::vector<std::uint32_t>> parts(glyphs);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        const std::uint64_t begin = glyf.offset + where[g], end = glyf.offset + where[g + 1];
        // Equal locations mean a glyph without an outline, such as a space, and are valid.
        if (begin == end) continue;
        if (end - begin < 10) return (why = "a glyph is too short", false);
        // The contour count is signed: 0xFFFF becomes -1, and a negative count marks a composite
        // glyph, whose records follow the 10-byte glyph header.
        const auto contours = static_cast<std::int16_t>(r.U16(begin));
        if (contours < 0 && !Components(r, begin + 10, end, glyphs, parts[g], why)) return false;
    }
    std::vector<std::uint8_t> state(glyphs, 0);  // 0 unseen, 1 on the path, 2 done
    // Depth-first walk with its own stack instead of recursion. Each path entry holds a glyph and
    // the index of its next part to visit; finished glyphs are skipped, so a part shared by many
    // composites is walked once.
    for (std::uint32_t g0 = 0; g0 < glyphs; ++g0) {
        if (state[g0]) continue;
        std::vector<std::pair<std::uint32_t, std::size_t>> path{{g0, 0}};
        state[g0] = 1;
        while (!path.empty()) {
            auto& [g, next] = path.back();
            if (next == parts[g].size()) {
                state[g] = 2;
                path.pop_back();
                continue;
            }
            // `next` must be advanced before emplace_back below, which may move the vector's
            // storage and leave `g` and `next` dangling.
            const std::uint32_t c = parts[g][next++];
            // Meeting a glyph that is still on the path closes a loop, such as 5 → 8 → 5. A glyph
            // in state 2 is merely shared and causes no refusal.
            if (state[c] == 1) return (why = "a composite glyph is made of itself", false);
            if (path.size() > 32) return (why = "composite glyphs are nested too deeply", false);
            if (state[c] == 0) {
                state[c] = 1;
                path.emplace_back(c, 0);
            }
        }
    }

    // The character map stb_truetype picks (the last Unicode one) and its lookup tables.
    if (cmap.length < 4) return (why = "its character map is too short", false);
    const std::uint32_t maps = r.U16(cmap.offset + 2);
    if (4 + 8ull * maps > cmap.length) return (why = "its character map is too short", false);
    // 0 can stand for "none found", since the first record lies at least 4 bytes into the file.
    std::uint64_t chosen = 0;
    for (std::uint32_t i = 0; i < maps; ++i) {
        const std::uint64_t rec = cmap.offset + 4 + 8ull * i;
        const std::uint32_t platform = r.U16(rec), encoding = r.U16(rec + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = rec;
    }
    if (!chosen) return (why = "it has no Unicode character map", false);
    // The subtable offset counts from the start of cmap. `room` stays 0 for an offset past the
    // table, where the unsigned subtraction would wrap.
    const std::uint64_t sub = r.U32(chosen + 4), room = cmap.length > sub ? cmap.length - sub : 0;
    const std::uint64_t map = cmap.offset + sub;
    if (room < 2) return (why = "its character map runs past its table", false);
    const std::uint32_t format = r.U16(map);
    std::uint64_t need = 0;
    switch (format) {
    case 0: need = 6 + 256; break;
    // The field at 6 is twice the segment count, and each segment has four 2-byte entries. A value
    // of 80 means 40 segments: 14 + 320 + 2 = 336 bytes.
    case 4: need = 14 + 8ull * (r.U16(map + 6) / 2) + 2; break;
    case 6: need = 10 + 2ull * r.U16(map + 8); break;
    case 12:
    // The 64-bit product matters: 0x20000000 groups of 12 bytes would wrap to a small number in 32
    // bits.
    case 13: need = 16 + 12ull * r.U32(map + 12); break;
    default: return (why = "its character map has an unsupported format", false);
    }
    // The counts used for `need` may themselves have been read past the end, so the reader's flag
    // is tested together with the size.
    if (!r.ok || need > room) return (why = "its character map runs past its table", false);

    // Pair kerning by glyph classes: the only lookup whose reach is not bounded by 16-bit offsets.
    if (auto it = tables.find(Tag("GPOS")); it != tables.end() && it->second.length >= 10) {
        const std::uint64_t gpos = it->second.offset;
        if (r.U16(gpos) == 1 && r.U16(gpos + 2) == 0) {
            const std::uint64_t list = gpos + r.U16(gpos + 8);
            const std::uint32_t lookups = r.U16(list);
            for (std::uint32_t i = 0; r.ok && i < lookups; ++i) {
                const std::uint64_t lookup = list + r.U16(list + 2 + 2ull * i);
                if (r.U16(lookup) != 2) continue;
                const std::uint32_t subtables = r.U16(lookup + 4);
                for (std::uint32_t s = 0; r.ok && s < subtables; ++s) {
                    const std::uint64_t t = lookup + r.U16(lookup + 6 + 2ull * s);
                    // Only class-based pairs with a single 2-byte value per class pair are
                    // measured; other subtables are skipped.
                    if (r.U16(t) != 2 || r.U16(t + 4) != 4 || r.U16(t + 6) != 0) continue;
                    // One value for each pair of classes: 100 × 200 classes take 16 + 40000 =
                    // 40016 bytes. The leading 2ull keeps the product in 64 bits.
                    const std::uint64_t records = 16 + 2ull * r.U16(t + 12) * r.U16(t + 14);
                    if (t + records > size) return (why = "its kerning classes run past the end of the file", false);
                }
            }
            if (!r.ok) return (why = "its kerning table points outside the file", false);
        }
    }
    if (!r.ok) return (why = "it points outside the file", false);
    return true;
}

} // namespace engine
