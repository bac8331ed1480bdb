#pragma once
// The heap every Bullet allocation comes from (engine/physics only).
#include <cstddef>

namespace engine {

// Bullet allocates and frees small blocks all through a step: the compound algorithm's local
// manifold arrays on every call, child algorithms and tree nodes when pairs appear, arrays that
// grow in the solver. Here those blocks come from free lists kept per size class (two classes per
// power of two, 32 bytes to 4 MB), refilled from the system in slabs and never handed back, so a
// world that has warmed up steps without touching the system's allocator. Larger blocks, and blocks
// aligned to more than 16 bytes, go to the system directly. It serves Bullet for the whole process:
// it is installed before main runs, so no Bullet block is ever freed to an allocator other than
// the one it came from. Thread-safe. (Sanitizer builds leave Bullet on the system's heap, where
// the address sanitizer watches its blocks.)
class PhysicsHeap {
public:
    // A block of at least `size` bytes aligned to `alignment` (a power of two); null when the
    // system is out of memory.
    static void* Allocate(std::size_t size, int alignment);
    // Gives back a block from Allocate (null is ignored).
    static void Free(void* block);
    // Routes Bullet's allocations here; runs once before main, later calls change nothing.
    static void Install();
};

} // namespace engine
