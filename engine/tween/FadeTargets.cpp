/*
 * Looks up how to read and write a component's alpha by its type, in one table shared by the whole
 * program. RegisterType fills the table, and the other calls go through EntryFor, so a derived
 * type uses its base's accessors until it registers its own.
 */
#include "engine/tween/FadeTargets.h"

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {
struct Entry {
    const TypeInfo* type;
    FadeTargets::Getter get;
    FadeTargets::Setter set;
    bool covers;
};
std::vector<Entry>& Entries() {
    // A local static is built on first use, so registrations made during static initialisation of
    // other files find it ready.
    static std::vector<Entry> e;
    return e;
}
// The registration of the nearest registered base of the component's type.
const Entry* EntryFor(const Component& c) {
    const Entry* best = nullptr;
    int bestDepth = -1;
    for (const Entry& e : Entries()) {
        if (!c.GetType().IsA(*e.type)) continue;
        // Depth counts the steps up to the root type; the deepest match is the most derived one,
        // whatever the registration order.
        int depth = 0;
        for (const TypeInfo* t = e.type; t; t = t->base()) ++depth;
        if (depth > bestDepth) {
            best = &e;
            bestDepth = depth;
        }
    }
    return best;
}
} // namespace

void FadeTargets::RegisterType(const TypeInfo& type, Getter get, Setter set, bool coversObject) {
    for (Entry& e : Entries())
        if (e.type == &type) {
            // Replacing in place keeps one entry per type.
            e.get = std::move(get);
            e.set = std::move(set);
            e.covers = coversObject;
            return;
        }
    Entries().push_back({&type, std::move(get), std::move(set), coversObject});
}

bool FadeTargets::CanFade(const Component& c) { return EntryFor(c) != nullptr; }

float FadeTargets::GetAlpha(const Component& c) {
    const Entry* e = EntryFor(c);
    return e ? e->get(c) : 1.0f;
}

void FadeTargets::SetAlpha(Component& c, float alpha) {
    if (const Entry* e = EntryFor(c)) e->set(c, Mathf::Clamp01(alpha));
}

std::vector<Component*> FadeTargets::Find(const SceneObject& object) {
    std::vector<Component*> all, covering;
    for (const auto& c : object.components()) {
        if (c->IsPendingDestroy()) continue;
        const Entry* e = EntryFor(*c);
        if (!e) continue;
        all.push_back(c.get());
        if (e->covers) covering.push_back(c.get());
    }
    return covering.empty() ? all : covering;
}

} // namespace engine
