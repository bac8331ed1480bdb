/*
 * Exercises event lists and seeded random numbers directly, without an engine. The event tests
 * change the list from inside a running call and remove listeners by id, by owner or all at once.
 * The random test draws from equal and different seeds side by side.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {
struct Hub {
    static inline Event<int> OnValue;
};
} // namespace

TEST(Event, AddRemoveAndChangesDuringInvoke) {
    std::vector<int> seen;
    Event<int> e;
    ListenerId a = e.AddListener([&](int v) { seen.push_back(v); });
    ListenerId b = 0;
    // The lambda captures b by reference because its id exists only once AddListener has returned;
    // the value is read when the event runs.
    b = e.AddListener([&](int v) {
        seen.push_back(v * 10);
        e.RemoveListener(b);                                      // removes itself while running
        e.AddListener([&](int w) { seen.push_back(w * 100); });  // waits for the next call
    });
    e.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 2, 200}));
    e.RemoveListener(a);
    EXPECT_EQ(e.listenerCount(), 1);
    e.RemoveAllListeners();
    e.Invoke(3);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Event, StaticEventAndOwnerRemoval) {
    int owner = 0, calls = 0;
    Hub::OnValue.AddListener([&](int) { ++calls; }, &owner);
    Hub::OnValue.AddListener([&](int) { ++calls; }, &owner);
    Hub::OnValue.Invoke(0);
    // One owner address covers both listeners. Hub::OnValue is static and outlives this test,
    // while the lambdas refer to its locals.
    Hub::OnValue.RemoveListeners(&owner);
    Hub::OnValue.Invoke(0);
    EXPECT_EQ(calls, 2);
}

TEST(Random, SeededStreamsRepeatAndStayInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.NextRange(-2.f, 3.f);
        EXPECT_EQ(x, b.NextRange(-2.f, 3.f));
        EXPECT_GE(x, -2.f);
        EXPECT_LE(x, 3.f);
        const int n = a.NextRange(0, 5);
        // The result is not needed, but the draw keeps b in step with a.
        b.NextRange(0, 5);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 5);
        differs |= c.NextU32() != a.NextU32();
        b.NextU32();
    }
    EXPECT_TRUE(differs);
    // An empty integer range gives its lower bound.
    EXPECT_EQ(a.NextRange(3, 3), 3);
}
