// Bullet's heap: blocks of every size and alignment it is asked for hold all their bytes and are
// aligned, and a block given back is the one handed out again for the same size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/physics/PhysicsHeap.h"

using engine::PhysicsHeap;

TEST(PhysicsHeap, BlocksHoldTheirSizeAtTheirAlignment) {
    struct Ask {
        std::size_t size;
        int alignment;
    };
    // Around the class edges (a header of 16 bytes comes in front of each block), the largest
    // class and past it, and alignments wider than the header.
    const Ask asks[] = {{0, 16},    {1, 16},    {16, 16},   {17, 16},   {32, 16},          {33, 16},
                        {48, 16},   {49, 16},   {80, 16},   {81, 16},   {4080, 16},        {4081, 16},
                        {8176, 4},  {100, 64},  {5000, 128}, {(4u << 20) - 16, 16}, {(4u << 20) - 15, 16}};
    for (const Ask& a : asks) {
        // Two blocks of one size, handed out one after the other (neighbours in a class's slab):
        // neither may reach into the other or its header.
        auto* p = static_cast<unsigned char*>(PhysicsHeap::Allocate(a.size, a.alignment));
        auto* q = static_cast<unsigned char*>(PhysicsHeap::Allocate(a.size, a.alignment));
        ASSERT_TRUE(p && q) << a.size;
        for (unsigned char* b : {p, q})
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % static_cast<std::uintptr_t>(a.alignment), 0u) << a.size << " @" << a.alignment;
        const std::size_t apart = p < q ? static_cast<std::size_t>(q - p) : static_cast<std::size_t>(p - q);
        EXPECT_GE(apart, a.size + 16) << a.size << " @" << a.alignment;
        std::memset(p, 0xab, a.size);
        std::memset(q, 0xcd, a.size);
        PhysicsHeap::Free(p);
        PhysicsHeap::Free(q);
    }
    PhysicsHeap::Free(nullptr);
}

TEST(PhysicsHeap, AFreedBlockIsHandedOutAgain) {
    for (std::size_t size : {24u, 200u, 20000u}) {
        void* a = PhysicsHeap::Allocate(size, 16);
        PhysicsHeap::Free(a);
        void* b = PhysicsHeap::Allocate(size, 16);
        EXPECT_EQ(a, b) << size;
        PhysicsHeap::Free(b);
    }
}
