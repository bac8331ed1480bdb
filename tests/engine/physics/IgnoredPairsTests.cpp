#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>

#include "engine/physics/IgnoredPairs.h"

using engine::IgnoredPairs;

namespace {

using Pair = std::pair<std::uint64_t, std::uint64_t>;
Pair Ordered(std::uint64_t x, std::uint64_t y) { return x < y ? Pair{x, y} : Pair{y, x}; }

// Random inserts, erases and forgotten colliders against a plain set: every answer must match,
// through growth and through the deletions that move entries within a probe run.
TEST(IgnoredPairsTest, AnswersAsAPlainSetThroughGrowthErasesAndForgottenIds) {
    IgnoredPairs table;
    std::set<Pair> reference;
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint64_t> id(1, 300);
    std::uniform_int_distribution<int> op(0, 99);
    for (int step = 0; step < 40000; ++step) {
        const std::uint64_t x = id(rng), y = id(rng);
        const int o = op(rng);
        if (o < 55) {
            EXPECT_EQ(table.Insert(x, y), reference.insert(Ordered(x, y)).second);
        } else if (o < 90) {
            EXPECT_EQ(table.Erase(y, x), reference.erase(Ordered(x, y)) > 0);
        } else if (o < 91) {
            table.EraseAllOf(x);
            for (auto it = reference.begin(); it != reference.end();)
                it = (it->first == x || it->second == x) ? reference.erase(it) : std::next(it);
        } else {
            EXPECT_EQ(table.Contains(x, y), reference.count(Ordered(x, y)) > 0);
        }
        ASSERT_EQ(table.size(), reference.size());
    }
    for (std::uint64_t x = 1; x <= 300; ++x)
        for (std::uint64_t y = x; y <= 300; ++y) ASSERT_EQ(table.Contains(y, x), reference.count({x, y}) > 0) << x << " " << y;
}

TEST(IgnoredPairsTest, ForgettingAColliderLeavesOtherPairsOfItsPartners) {
    IgnoredPairs table;
    EXPECT_FALSE(table.Contains(1, 2));
    EXPECT_TRUE(table.Insert(1, 2));
    EXPECT_FALSE(table.Insert(2, 1));  // the same pair either way round
    EXPECT_TRUE(table.Insert(2, 3));
    EXPECT_TRUE(table.Insert(1, 1));   // a collider with itself is a pair like any other
    table.EraseAllOf(1);
    EXPECT_FALSE(table.Contains(1, 2));
    EXPECT_FALSE(table.Contains(1, 1));
    EXPECT_TRUE(table.Contains(3, 2));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_TRUE(table.Erase(2, 3));
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.Erase(2, 3));
    table.EraseAllOf(2);  // nothing left to forget
    EXPECT_TRUE(table.empty());
}

} // namespace
