#pragma once
// The collider pairs told never to touch (engine/physics only). The pair filter asks about
// every broadphase pair and every swept candidate, so the lookup is one probe of a flat table;
// each collider also keeps its partners, so forgetting a collider costs its own pairs only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/PairKey.h"
#include "engine/physics/PartnerLists.h"

namespace engine {

class IgnoredPairs {
public:
    // Adds the pair of two instance ids (> 0); false when it was there already.
    bool Insert(std::uint64_t x, std::uint64_t y);
    // Removes the pair; false when it was not there.
    bool Erase(std::uint64_t x, std::uint64_t y);
    // Removes every pair naming the id.
    void EraseAllOf(std::uint64_t id);
    bool Contains(std::uint64_t x, std::uint64_t y) const {
        if (size_ == 0) return false;
        const PairKey k = MakeKey(x, y);
        for (std::size_t i = Home(k);; i = (i + 1) & mask_) {
            const PairKey& e = slots_[i];
            if (e.a == 0) return false;
            if (e == k) return true;
        }
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

private:
    std::size_t Home(const PairKey& k) const {
        // Both ids mixed, then Fibonacci hashing: the top bits pick the slot.
        std::uint64_t h = k.a * 0xC2B2AE3D27D4EB4Full ^ k.b;
        h ^= h >> 31;
        return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    bool TableInsert(const PairKey& k);
    bool TableErase(const PairKey& k);
    void Grow();
    void Unlink(std::uint64_t id, std::uint64_t partner);

    std::vector<PairKey> slots_;  // a == 0: empty (instance ids start at 1)
    std::size_t mask_ = 0;
    int shift_ = 0;
    std::size_t size_ = 0;
    PartnerLists<std::uint64_t, std::uint64_t> partners_;
};

} // namespace engine
