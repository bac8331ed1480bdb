#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// The component types whose opacity fade tweens can drive (images, texts, canvas groups,
// renderers...). Each type registers how to read and write its alpha once, in its own source
// file; Tweener::Fade then drives every such component of an object.
class FadeTargets {
public:
    using Getter = std::function<float(const Component&)>;
    using Setter = std::function<void(Component&, float)>;

    // Registers (or replaces) the alpha accessors of T and the types derived from it. A type that
    // coversObject (a group opacity over everything the object draws) is faded instead of the
    // object's other fadeable components, so they do not fade twice.
    template <typename T>
    static void Register(std::function<float(const T&)> get, std::function<void(T&, float)> set, bool coversObject = false) {
        RegisterType(
            T::StaticType(), [get](const Component& c) { return get(static_cast<const T&>(c)); },
            [set](Component& c, float a) { set(static_cast<T&>(c), a); }, coversObject);
    }
    static void RegisterType(const TypeInfo& type, Getter get, Setter set, bool coversObject = false);

    // Whether a fade can drive this component.
    static bool CanFade(const Component& c);
    // The component's alpha in [0, 1] as its type reports it; 1 when it cannot be faded.
    static float GetAlpha(const Component& c);
    // Sets the alpha (clamped to [0, 1]); nothing for components that cannot be faded.
    static void SetAlpha(Component& c, float alpha);
    // The object's components a fade drives, in component order: its covering components when it
    // has any, else every fadeable one.
    static std::vector<Component*> Find(const SceneObject& object);
};

} // namespace engine
