/*
 * Keeps a set of id pairs in two structures that must agree: an open-addressed hash table of keys
 * and, per id, a list of partners. Insert and Erase change the table first and touch the lists
 * only if it changed, so duplicates and absent pairs return false without effect. The lists let
 * EraseAllOf find an id's pairs without scanning the table.
 */
#include "engine/physics/IgnoredPairs.h"

#include <cassert>

namespace engine {

bool IgnoredPairs::Insert(std::uint64_t x, std::uint64_t y) {
    // Zero is reserved: a slot whose a is 0 counts as empty.
    assert(x != 0 && y != 0);
    if (!TableInsert(MakeKey(x, y))) return false;
    partners_.Add(x, y);
    if (y != x) partners_.Add(y, x);
    return true;
}

bool IgnoredPairs::Erase(std::uint64_t x, std::uint64_t y) {
    if (!TableErase(MakeKey(x, y))) return false;
    Unlink(x, y);
    if (y != x) Unlink(y, x);
    return true;
}

void IgnoredPairs::EraseAllOf(std::uint64_t id) {
    if (!partners_.Has(id)) return;
    // Unlinking the partners changes their lists only, never this one.
    partners_.ForEach(id, [&](std::uint64_t p) {
        TableErase(MakeKey(id, p));
        if (p != id) Unlink(p, id);
    });
    partners_.Forget(id);
}

void IgnoredPairs::Unlink(std::uint64_t id, std::uint64_t partner) {
    if (partners_.Remove(id, partner) && partners_.Count(id) == 0) partners_.Forget(id);
}

bool IgnoredPairs::TableInsert(const PairKey& k) {
    // Keeps the table at most half full, so every probe ends at an empty slot; with 256 slots, the
    // 129th pair triggers growth.
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    for (std::size_t i = Home(k);; i = (i + 1) & mask_) {
        PairKey& e = slots_[i];
        if (e.a == 0) {
            e = k;
            ++size_;
            return true;
        }
        if (e == k) return false;
    }
}

bool IgnoredPairs::TableErase(const PairKey& k) {
    if (size_ == 0) return false;
    std::size_t i = Home(k);
    for (;; i = (i + 1) & mask_) {
        if (slots_[i].a == 0) return false;
        if (slots_[i] == k) break;
    }
    // Backward shift: later entries of the run move up unless they would pass their home slot.
    for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
        const PairKey& e = slots_[j];
        if (e.a == 0) break;
        const std::size_t home = Home(e);
        // e may fill the hole at i when i lies cyclically in [home, j).
        if (((j - home) & mask_) >= ((j - i) & mask_)) {
            slots_[i] = e;
            i = j;
        }
    }
    slots_[i] = PairKey{};
    --size_;
    return true;
}

void IgnoredPairs::Grow() {
    std::vector<PairKey> old;
    old.swap(slots_);
    const std::size_t capacity = old.empty() ? 256 : old.size() * 2;
    slots_.assign(capacity, PairKey{});
    mask_ = capacity - 1;
    shift_ = 64;
    // Ends at 64 minus log2(capacity): 56 for 256 slots.
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    // Reinsertion below counts the entries again.
    size_ = 0;
    for (const PairKey& e : old)
        if (e.a != 0) TableInsert(e);
}

} // namespace engine
