#include <gtest/gtest.h>

#include "engine/physics/RefusedPairs.h"

using engine::RefusedPairs;

namespace {

// Pairs either way round, through growth, until the table is full and starts afresh.
TEST(RefusedPairsTest, AnswersEitherWayRoundThroughGrowthAndStartsAfreshWhenFull) {
    RefusedPairs refused;
    EXPECT_FALSE(refused.Contains(1, 2));
    refused.Insert(2, 1);
    refused.Insert(1, 2);
    EXPECT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused.Contains(1, 2));
    EXPECT_FALSE(refused.Contains(1, 3));
    const int most = static_cast<int>(RefusedPairs::kMaxSlots / 2);
    for (int i = 1; i < most; ++i) refused.Insert(i + 1000, 7);
    for (int i = 1; i < most; i += 97) ASSERT_TRUE(refused.Contains(7, i + 1000)) << i;
    EXPECT_TRUE(refused.Contains(2, 1));
    EXPECT_FALSE(refused.Contains(8, 1001));
    EXPECT_EQ(refused.size(), static_cast<std::size_t>(most));
    refused.Insert(5, 6);  // one past full: what was there is forgotten
    EXPECT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused.Contains(6, 5));
    EXPECT_FALSE(refused.Contains(1, 2));
}

} // namespace
