#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Component;
class Transform;
class Scene;
class Template;
class TypeInfo;

// The component as a T, or null. A T that declares its own type information (ENGINE_COMPONENT)
// is told by the engine's type chain, a few pointer compares; any other T by dynamic_cast.
template <typename T> T* ComponentAs(Component* c) {
    using U = std::remove_cv_t<T>;
    if constexpr (requires { &U::StaticType; &U::GetType; }) {
        if constexpr (std::is_same_v<decltype(&U::GetType), const TypeInfo& (U::*)() const>)
            return c->GetType().IsA(U::StaticType()) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

// A node of the scene graph: a name, a tag, a layer, an active flag, its components (the
// Transform always first) and its children. The scene owns root objects, an object its children.
class SceneObject : public Object {
public:
    // Creates an empty object at the root of the active scene.
    static SceneObject* Create(const std::string& name = "GameObject");
    // Creates an object under the parent (keeps the identity local placement).
    static SceneObject* Create(const std::string& name, Transform* parent);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31, see LayerMask

    Transform* transform() const { return transform_; }
    Scene* scene() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs Awake/OnEnable in hierarchy order; deactivating runs OnDisable and stops routines.
    void SetActive(bool value);

    // Adds a component; on an active object its Awake and OnEnable run before this returns.
    template <typename T, typename... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Adds a component by its registered type (null when the type cannot be created).
    Component* AddComponent(const TypeInfo& type);
    Component* Attach(std::unique_ptr<Component> component);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <typename T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsPendingDestroy()) return t;
        return nullptr;
    }
    template <typename T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsPendingDestroy()) out.push_back(t);
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth-first in hierarchy order, this object first; inactive objects skipped unless asked.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same into the caller's list (cleared first; its capacity is reused).
    template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren(out, includeInactive || prototype_);
    }
    // This object, then its parent and upwards.
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // Children in sibling order (the transform offers the same with placement).
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* parent() const { return parent_; }

    bool CompareTag(const std::string& t) const { return tag == t; }
    // True for objects inside a stored template (never awake, never updated).
    bool isPrototype() const { return prototype_; }

    // --- Whole-scene operations ---

    // Bumped whenever any object gains or loses a component or child, changes parent, sibling
    // place or active state, or is marked for destruction (one check tells a cached list of
    // components it still holds).
    static std::uint64_t treeChangeCount() { return treeChangeCount_; }
    // The same for this object's subtree: moves whenever this object or one below it gains or
    // loses a component or child, changes parent, sibling place or active state, or is marked
    // for destruction, and stays put for changes elsewhere (a list gathered from the subtree
    // compares it).
    std::uint64_t subtreeChangeCount() const { return subtreeChanges_; }

    // Destroys the object (with its children) or component at the end of this frame, or after
    // the given seconds of game time.
    static void Destroy(Object* target, float delaySeconds = 0);
    // Destroys at once; for tools and tear-down, not for game code in the middle of a frame.
    static void DestroyImmediate(Object* target);
    // Copies the object tree: components through their registered fields, references inside the
    // tree pointed at the copies. The copy goes under parent, or at the root of the active scene.
    static SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
    static SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent = nullptr);
    // A copy of a template's object tree; defined by the assets layer, which owns templates.
    static SceneObject* Instantiate(const Template& original, Transform* parent = nullptr);
    static SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent = nullptr);
    // Moves a root object (or the root of this object's tree) to the root that scene loads leave alone.
    static void DontDestroyOnLoad(SceneObject* object);

    // First active object with this name (or path "a/b/c"), in the loaded scenes.
    static SceneObject* Find(const std::string& nameOrPath);
    static SceneObject* FindWithTag(const std::string& tag);
    static std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag);
    template <typename T> static T* FindObjectOfType(bool includeInactive = false);
    template <typename T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Every root object of the loaded scenes (active scene first, then the surviving root).
    static std::vector<SceneObject*> AllRoots();

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Template;
    friend class ObjectCloner;
    friend class ObjectSerializer;

    explicit SceneObject(std::string objectName);
    static std::unique_ptr<SceneObject> MakeDetached(const std::string& name);

    void UpdateActiveInHierarchy(bool parentActive);
    // Recomputes the active state from the parent (or from being in a scene, for roots).
    void RefreshActive();
    void ActivateComponents();
    void DeactivateComponents();
    void MarkPrototype();

    template <typename T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    // The first in hierarchy order, without a list.
    template <typename T> T* FindInChildren(bool includeInactive) const;

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots; children ask their root
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool prototype_ = false;
    // Moves the tree change count, and the subtree counts of `at` and every object above it.
    static void TreeChanged(SceneObject* at = nullptr) {
        const std::uint64_t count = ++treeChangeCount_;
        for (SceneObject* o = at; o; o = o->parent_) o->subtreeChanges_ = count;
    }
    static inline std::uint64_t treeChangeCount_ = 0;
    std::uint64_t subtreeChanges_ = 0;
};

template <typename T> void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->IsPendingDestroy()) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
}

template <typename T> T* SceneObject::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    for (const auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->IsPendingDestroy()) return t;
    for (const auto& child : children_)
        if (T* t = child->FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive || prototype_);
}

template <typename T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive || prototype_);
    return out;
}

template <typename T> T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_ && !o->prototype_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <typename T> std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_ && !o->prototype_) continue;
        o->GetComponents(out);
    }
    return out;
}

template <typename T> T* SceneObject::FindObjectOfType(bool includeInactive) {
    for (SceneObject* root : AllRoots())
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T> std::vector<T*> SceneObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (SceneObject* root : AllRoots()) root->CollectInChildren(out, includeInactive);
    return out;
}

template <typename T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

} // namespace engine
