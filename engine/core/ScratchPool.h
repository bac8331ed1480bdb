#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

// Kept lists for engine code that may run again inside itself (hooks that activate, deactivate
// or destroy more objects): each nesting level borrows a list of its own, empty, whose room is
// kept for the next borrow, so the scene's walks stop allocating once they reached their size.
// Main thread only.
template <typename T> class ScratchPool {
public:
    // One borrowed list; handed back (emptied) when the lease ends.
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : pool_(pool), list_(pool.Take()) {}
        ~Lease() {
            list_.clear();
            --pool_.depth_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() const { return list_; }
        std::vector<T>* operator->() const { return &list_; }

    private:
        ScratchPool& pool_;
        std::vector<T>& list_;
    };

    // An empty list for this nesting level.
    Lease Borrow() { return Lease(*this); }

private:
    std::vector<T>& Take() {
        if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
        return *lists_[depth_++];
    }

    std::vector<std::unique_ptr<std::vector<T>>> lists_;  // boxed: a list stays put as more are added
    std::size_t depth_ = 0;
};

} // namespace engine
