#pragma once
// Two colliders' instance ids as one key, smaller first (engine/physics only).
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

struct PairKey {
    std::uint64_t a = 0, b = 0;  // collider instance ids, a < b
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const noexcept {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull));
    }
};
inline PairKey MakeKey(std::uint64_t x, std::uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

} // namespace engine
