/*
 * Open-addressed hash set of pair keys with linear probing, kept at most half full so that a probe
 * always meets an empty slot and ends.
 */
#include "engine/physics/RefusedPairs.h"

#include <algorithm>
#include <cassert>

namespace engine {

void RefusedPairs::Insert(int x, int y) {
    assert(x > 0 && y > 0);
    // Runs first because an unused table has no slots; 1024 slots hold 512 pairs before doubling.
    if ((size_ + 1) * 2 > slots_.size()) {
        if (slots_.size() < kMaxSlots) Resize(std::max<std::size_t>(1024, slots_.size() * 2));
        else Clear();
    }
    const std::uint64_t k = Key(x, y);
    std::size_t i = Home(k);
    for (; slots_[i] != 0; i = (i + 1) & mask_)
        if (slots_[i] == k) return;
    slots_[i] = k;
    ++size_;
}

void RefusedPairs::Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    size_ = 0;
}

void RefusedPairs::Resize(std::size_t slots) {
    const std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(slots, 0);
    mask_ = slots - 1;
    shift_ = 64;
    // 1024 slots give shift 54, leaving ten hash bits.
    for (std::size_t s = slots; s > 1; s >>= 1) --shift_;
    for (std::uint64_t k : old) {
        if (k == 0) continue;
        std::size_t i = Home(k);
        while (slots_[i] != 0) i = (i + 1) & mask_;
        slots_[i] = k;
    }
}

} // namespace engine
