/*
 * Answers whether an object accepts interaction or raycasts by walking from it up through its
 * parents. The first group that refuses settles the answer, and with no groups at all the answer
 * is yes.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(CanvasGroup) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
template <typename F> bool AllGroups(const SceneObject& o, F&& allows) {
    for (const SceneObject* s = &o; s; s = s->parent()) {
        for (const auto& c : s->components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->enabled() || g->IsPendingDestroy()) continue;
            if (!allows(*g)) return false;
            // Checked after the group's own say, so a group that ignores its parents can still
            // refuse.
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}
} // namespace

bool CanvasGroup::AllowsInteraction(const SceneObject& o) {
    return AllGroups(o, [](const CanvasGroup& g) { return g.interactable; });
}
bool CanvasGroup::AllowsRaycasts(const SceneObject& o) {
    return AllGroups(o, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

} // namespace engine
