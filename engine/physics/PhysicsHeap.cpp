#include "engine/physics/PhysicsHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

// Every block starts with this header; the caller's memory follows it, 16-byte aligned.
struct alignas(16) BlockHeader {
    BlockHeader* next;   // on a free list: the next free block; handed out: unused
    std::uint32_t size;  // class index, or kDirect
    std::uint32_t magic;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr std::uint32_t kMagic = 0x50485950u;
constexpr std::uint32_t kDirect = 0xffffffffu;
constexpr std::size_t kHeader = sizeof(BlockHeader);
constexpr int kMinBits = 5;   // the smallest class: 32 bytes with the header
constexpr int kMaxBits = 22;  // the largest: 4 MB
constexpr int kClasses = 2 * (kMaxBits - kMinBits) + 1;
constexpr std::size_t kSlab = 64 * 1024;  // classes up to a slab's eighth are refilled a slab at a time

// Class 0 holds 32 bytes; after it each power of two 2^b (b > 5) has two classes, 3 * 2^(b-2)
// and 2^b, so a block wastes at most a third of itself.
constexpr std::size_t ClassBytes(int c) {
    if (c == 0) return std::size_t{1} << kMinBits;
    const int b = kMinBits + 1 + (c - 1) / 2;
    return (c % 2) ? std::size_t{3} << (b - 2) : std::size_t{1} << b;
}

// The smallest class holding `bytes` (header included), or -1 past the largest.
int ClassOf(std::size_t bytes) {
    if (bytes <= ClassBytes(0)) return 0;
    const int b = std::bit_width(bytes - 1);  // 2^(b-1) < bytes <= 2^b
    if (b > kMaxBits) return -1;
    const int c = 1 + 2 * (b - kMinBits - 1);
    return bytes <= ClassBytes(c) ? c : c + 1;
}

static_assert(ClassBytes(1) == 48 && ClassBytes(2) == 64 && ClassBytes(3) == 96 && ClassBytes(kClasses - 1) == 4u << 20);

// Plain data with no destructor: Bullet's own statics may free blocks while the process exits.
struct Heap {
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    BlockHeader* lists[kClasses] = {};  // free blocks of each class
};
constinit Heap g_heap;

class Guard {
public:
    Guard() {
        while (g_heap.lock.test_and_set(std::memory_order_acquire)) {}
    }
    ~Guard() { g_heap.lock.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

void* AllocateDirect(std::size_t size, std::size_t alignment) {
    const std::size_t align = alignment > kHeader ? alignment : kHeader;
    // The system's blocks are 16-byte aligned: the header and the alignment fit in front.
    auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader + align));
    if (!raw) return nullptr;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + kHeader;
    unsigned char* user = raw + ((first + align - 1) / align * align - reinterpret_cast<std::uintptr_t>(raw));
    auto* h = reinterpret_cast<BlockHeader*>(user - kHeader);
    h->next = reinterpret_cast<BlockHeader*>(raw);  // what the system handed out, to give back
    h->size = kDirect;
    h->magic = kMagic;
    return user;
}

// Fills class c's free list from the system (with the lock held); false when out of memory.
bool Refill(int c) {
    const std::size_t bytes = ClassBytes(c);
    const std::size_t count = bytes <= kSlab / 8 ? kSlab / bytes : 1;
    auto* slab = static_cast<unsigned char*>(std::malloc(bytes * count));
    if (!slab) return false;
    for (std::size_t i = count; i-- > 0;) {
        auto* h = reinterpret_cast<BlockHeader*>(slab + i * bytes);
        h->next = g_heap.lists[c];
        h->size = static_cast<std::uint32_t>(c);
        h->magic = kMagic;
        g_heap.lists[c] = h;
    }
    return true;
}

// Under the address sanitizer Bullet's blocks stay on the system's heap, where it watches them.
#if !defined(__SANITIZE_ADDRESS__)
#define PHYSICS_HEAP_SERVES_BULLET 1
void* BulletAlignedAllocate(size_t size, int alignment) { return PhysicsHeap::Allocate(size, alignment); }
void* BulletAllocate(size_t size) { return PhysicsHeap::Allocate(size, 16); }
void BulletFree(void* block) { PhysicsHeap::Free(block); }
#endif

// Before main: Bullet's first block already comes from here.
const bool g_installed = (PhysicsHeap::Install(), true);

} // namespace

void* PhysicsHeap::Allocate(std::size_t size, int alignment) {
    assert(alignment > 0 && std::has_single_bit(static_cast<unsigned>(alignment)));
    const int c = static_cast<std::size_t>(alignment) <= kHeader ? ClassOf(size + kHeader) : -1;
    if (c < 0) return AllocateDirect(size, static_cast<std::size_t>(alignment));
    Guard g;
    if (!g_heap.lists[c] && !Refill(c)) return nullptr;
    BlockHeader* h = g_heap.lists[c];
    g_heap.lists[c] = h->next;
    return reinterpret_cast<unsigned char*>(h) + kHeader;
}

void PhysicsHeap::Free(void* block) {
    if (!block) return;
    auto* h = reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(block) - kHeader);
    assert(h->magic == kMagic && "a block freed to the physics heap that it did not hand out");
    if (h->size == kDirect) {
        std::free(h->next);
        return;
    }
    Guard g;
    h->next = g_heap.lists[h->size];
    g_heap.lists[h->size] = h;
}

void PhysicsHeap::Install() {
#if defined(PHYSICS_HEAP_SERVES_BULLET)
    static const bool once = [] {
        btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
        btAlignedAllocSetCustomAligned(&BulletAlignedAllocate, &BulletFree);
        return true;
    }();
    (void)once;
#endif
    (void)g_installed;
}

} // namespace engine
