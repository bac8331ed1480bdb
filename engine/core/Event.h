#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// Identifies one listener of an event, for removal.
using ListenerId = std::uint64_t;

// A list of listeners called in the order they were added. Listeners may be added or removed
// while the event runs: removed ones are not called again, added ones wait for the next call.
// Works as a member or as a static event.
template <typename... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;

    // Adds a listener; `owner` (optional) lets RemoveListeners drop all of one owner's at once.
    ListenerId AddListener(Listener fn, const void* owner = nullptr) {
        const ListenerId id = ++nextId_;
        entries_.push_back({id, owner, std::move(fn)});
        return id;
    }
    void RemoveListener(ListenerId id) {
        for (auto& e : entries_)
            if (e.id == id) Drop(e);
        Sweep();
    }
    void RemoveListeners(const void* owner) {
        for (auto& e : entries_)
            if (owner && e.owner == owner) Drop(e);
        Sweep();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) Drop(e);
        Sweep();
    }
    int listenerCount() const {
        return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id != 0; }));
    }

    void Invoke(Args... args) {
        ++depth_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (entries_[i].id == 0) continue;
            Listener fn = entries_[i].fn;  // the listener may remove itself while it runs
            fn(args...);
        }
        --depth_;
        Sweep();
    }

private:
    struct Entry {
        ListenerId id;
        const void* owner;
        Listener fn;
    };
    void Drop(Entry& e) {
        e.id = 0;
        dirty_ = true;
    }
    void Sweep() {
        if (depth_ > 0 || !dirty_) return;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id == 0; }),
                       entries_.end());
        dirty_ = false;
    }

    std::vector<Entry> entries_;
    ListenerId nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

} // namespace engine
