#pragma once
// Each key's list of partners (engine/physics only): the pair cache's proxies and the ignored
// colliders keep theirs here. Keys are found in an open-addressing table; the partners of all
// keys are linked entries of one pool, and an entry given up is used again, so adding and
// removing partners allocates only when the pool or the table outgrows its largest size so far.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

template <class Key, class Partner>
class PartnerLists {
public:
    // Key{} (a null pointer, id 0) is never a key.

    // Whether the key has a list (it may be empty).
    bool Has(const Key& k) const { return Slot(k) >= 0; }
    // How many partners the key lists.
    int Count(const Key& k) const {
        const long s = Slot(k);
        return s < 0 ? 0 : counts_[static_cast<std::size_t>(s)];
    }
    // Calls f(partner) for each of the key's partners, the latest added first. f may change
    // other keys' lists but not add to any.
    template <class F>
    void ForEach(const Key& k, F&& f) const {
        const long s = Slot(k);
        if (s < 0) return;
        for (int n = heads_[static_cast<std::size_t>(s)]; n >= 0; n = nodes_[static_cast<std::size_t>(n)].next)
            f(nodes_[static_cast<std::size_t>(n)].partner);
    }

    // Adds the partner to the key's list, made when it has none.
    void Add(const Key& k, const Partner& partner) {
        if ((count_ + 1) * 2 > keys_.size()) Grow();
        std::size_t i = Home(k);
        while (keys_[i] != Key{} && keys_[i] != k) i = (i + 1) & mask_;
        if (keys_[i] == Key{}) {
            keys_[i] = k;
            heads_[i] = -1;
            counts_[i] = 0;
            ++count_;
        }
        int n;
        if (free_ >= 0) {
            n = free_;
            free_ = nodes_[static_cast<std::size_t>(n)].next;
        } else {
            n = static_cast<int>(nodes_.size());
            nodes_.emplace_back();
        }
        nodes_[static_cast<std::size_t>(n)] = Node{partner, heads_[i]};
        heads_[i] = n;
        ++counts_[i];
    }

    // Removes one entry equal to `partner` from the key's list; false when there is none. An
    // emptied list stays until Forget.
    template <class P>
    bool Remove(const Key& k, const P& partner) {
        const long s = Slot(k);
        if (s < 0) return false;
        const auto i = static_cast<std::size_t>(s);
        for (int* link = &heads_[i]; *link >= 0; link = &nodes_[static_cast<std::size_t>(*link)].next) {
            Node& node = nodes_[static_cast<std::size_t>(*link)];
            if (node.partner != partner) continue;
            const int n = *link;
            *link = node.next;
            node.next = free_;
            free_ = n;
            --counts_[i];
            return true;
        }
        return false;
    }

    // Drops the key's list and gives its entries up.
    void Forget(const Key& k) {
        const long s = Slot(k);
        if (s < 0) return;
        auto i = static_cast<std::size_t>(s);
        for (int n = heads_[i]; n >= 0;) {
            Node& node = nodes_[static_cast<std::size_t>(n)];
            const int next = node.next;
            node.next = free_;
            free_ = n;
            n = next;
        }
        --count_;
        // Backward-shift deletion: move up every later entry of the run that may sit in the hole.
        for (std::size_t j = (i + 1) & mask_; keys_[j] != Key{}; j = (j + 1) & mask_) {
            const std::size_t home = Home(keys_[j]);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                keys_[i] = keys_[j];
                heads_[i] = heads_[j];
                counts_[i] = counts_[j];
                i = j;
            }
        }
        keys_[i] = Key{};
    }

    // How many keys have a list.
    std::size_t size() const { return count_; }

private:
    struct Node {
        Partner partner{};
        int next = -1;  // the next entry of the same list, or of the free ones; -1 ends it
    };

    std::size_t Home(const Key& k) const {
        std::uint64_t bits;
        if constexpr (std::is_pointer_v<Key>) bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(k)) >> 4;
        else bits = static_cast<std::uint64_t>(k);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);  // Fibonacci hashing
    }
    long Slot(const Key& k) const {
        if (count_ == 0) return -1;
        for (std::size_t i = Home(k);; i = (i + 1) & mask_) {
            if (keys_[i] == k) return static_cast<long>(i);
            if (keys_[i] == Key{}) return -1;
        }
    }
    void Grow() {
        const std::vector<Key> oldKeys = std::move(keys_);
        const std::vector<int> oldHeads = std::move(heads_);
        const std::vector<int> oldCounts = std::move(counts_);
        const std::size_t size = std::max<std::size_t>(64, oldKeys.size() * 2);
        keys_.assign(size, Key{});
        heads_.assign(size, -1);
        counts_.assign(size, 0);
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1) --shift_;
        for (std::size_t k = 0; k < oldKeys.size(); ++k) {
            if (oldKeys[k] == Key{}) continue;
            std::size_t i = Home(oldKeys[k]);
            while (keys_[i] != Key{}) i = (i + 1) & mask_;
            keys_[i] = oldKeys[k];
            heads_[i] = oldHeads[k];
            counts_[i] = oldCounts[k];
        }
    }

    std::vector<Key> keys_;    // Key{}: an empty slot
    std::vector<int> heads_;   // the key's first entry in nodes_, or -1
    std::vector<int> counts_;  // the key's number of entries
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
    std::vector<Node> nodes_;
    int free_ = -1;  // first entry given up
};

} // namespace engine
