#pragma once
#include "engine/core/Component.h"

namespace engine {

// Opacity and input switches for a whole subtree: alpha multiplies everything drawn below it,
// interactable false disables the controls below it, blocksRaycasts false lets pointers pass
// through everything below it. ignoreParentGroups stops the groups above from having a say.
class CanvasGroup : public Behaviour {
    ENGINE_COMPONENT(CanvasGroup, Behaviour)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the groups at and above an object allow interaction / raycasts.
    static bool AllowsInteraction(const SceneObject& o);
    static bool AllowsRaycasts(const SceneObject& o);
};

} // namespace engine
