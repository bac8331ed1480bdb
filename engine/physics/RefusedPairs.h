#pragma once
// The proxy pairs the pair filter turned down, by their broadphase ids (engine/physics only).
// The broadphase asks the filter again about every overlap it meets whenever a body moves out of
// its box, and most overlaps of a car are its own parts, which never touch: one probe here
// answers for the walk over both bodies' colliders. Ids are never given out twice, and the world
// takes a body out and back in (a new id) whenever anything the filter reads changes, so an
// answer stays true for as long as both proxies live.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class RefusedPairs {
public:
    // Ids of two proxies (> 0), either way round.
    bool Contains(int x, int y) const {
        if (size_ == 0) return false;
        const std::uint64_t k = Key(x, y);
        for (std::size_t i = Home(k);; i = (i + 1) & mask_) {
            if (slots_[i] == k) return true;
            if (slots_[i] == 0) return false;
        }
    }
    // Remembers the pair; once the table is full it starts afresh (the ids of proxies gone pile up).
    void Insert(int x, int y);
    void Clear();
    std::size_t size() const { return size_; }

    static constexpr std::size_t kMaxSlots = std::size_t{1} << 16;

private:
    static std::uint64_t Key(int x, int y) {
        const auto a = static_cast<std::uint32_t>(x < y ? x : y), b = static_cast<std::uint32_t>(x < y ? y : x);
        return std::uint64_t{a} << 32 | b;
    }
    std::size_t Home(std::uint64_t k) const { return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Resize(std::size_t slots);

    std::vector<std::uint64_t> slots_;  // 0: empty (ids start at 1)
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t size_ = 0;
};

} // namespace engine
