/*
 * Builds, links, wakes, copies, searches and tears down the object tree. New objects start
 * inactive; once linked, UpdateActiveInHierarchy settles the active flags of the subtree, then
 * runs the component hooks of the objects that changed. Create, SetActive and Instantiate end in
 * that pass, while Attach wakes one component on an already active object. The awoken_ and
 * enabledCalled_ flags keep hooks from repeating when these paths re-enter each other, and weak
 * Ref handles cover objects that hooks destroy.
 */
#include "engine/core/SceneObject.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/Scene.h"
#include "engine/core/ScratchPool.h"
#include "engine/core/Transform.h"

namespace engine {

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {
    auto t = std::make_unique<Transform>();
    // Linked by hand rather than through Attach, so no hook runs inside the constructor; the
    // Transform wakes with the first activation pass.
    t->owner_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
    TreeChanged(this);
}

SceneObject::~SceneObject() {
    // Children go first so their handles clear before ours, then components, Transform last.
    TreeChanged();
    children_.clear();
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

SceneObject* SceneObject::Create(const std::string& objectName) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(objectName));
    SceneObject* o = owned.get();
    Scene::Active()->AddRoot(std::move(owned));
    // A root has no parent flag to inherit, so being in a scene counts as an active parent.
    o->UpdateActiveInHierarchy(true);
    return o;
}

SceneObject* SceneObject::Create(const std::string& objectName, Transform* parent) {
    if (!parent) return Create(objectName);
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(objectName));
    SceneObject* o = owned.get();
    o->parent_ = parent->gameObject();
    parent->gameObject()->children_.push_back(std::move(owned));
    TreeChanged(parent->gameObject());
    // Has to precede the activation pass: the prototype flag forces the result to inactive, so
    // nothing wakes inside a template.
    if (parent->gameObject()->prototype_) o->MarkPrototype();
    o->UpdateActiveInHierarchy(parent->gameObject()->activeInHierarchy());
    return o;
}

std::unique_ptr<SceneObject> SceneObject::MakeDetached(const std::string& objectName) {
    return std::unique_ptr<SceneObject>(new SceneObject(objectName));
}

// Only roots carry scene_, hence the climb; a detached tree gives null.
Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

void SceneObject::MarkPrototype() {
    prototype_ = true;
    // Cleared directly, without DeactivateComponents, so no OnDisable runs. Later activation
    // passes also compute false because prototype_ is set.
    activeInHierarchy_ = false;
    TreeChanged(this);
    for (auto& c : children_) c->MarkPrototype();
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    assert(component && !component->owner_);
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    TreeChanged(this);
    if (activeInHierarchy_) {
        // Awake may destroy the component or this object at once.
        Ref<Component> guard(c);
        Ref<SceneObject> self(this);
        // Set before the call, so an activation pass started from within Awake does not run Awake
        // again.
        c->awoken_ = true;
        c->Awake();
        if (!guard) return nullptr;
        // self is tested before the member read, since Awake may have destroyed this object. The
        // other tests catch an Awake that deactivated the object or disabled the component, or a
        // nested pass that already ran OnEnable.
        if (self && activeInHierarchy_ && !c->IsPendingDestroy() && c->enabledSelf() && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            Engine::Current().OnComponentEnabled(c);
            c->OnEnable();
            if (!guard) return nullptr;
        }
    }
    return c;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.Create();
    if (!c) {
        Log::Error("AddComponent: type \"", type.name(), "\" cannot be created");
        return nullptr;
    }
    return Attach(std::move(c));
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActive();
}

// A detached object has neither parent nor scene and so stays inactive.
void SceneObject::RefreshActive() { UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr)); }

namespace {
// The walks' kept lists (never freed: objects may still be torn down at exit).
template <typename T> ScratchPool<T>& Scratch() {
    static auto* pool = new ScratchPool<T>();
    return *pool;
}
} // namespace

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    // Settle every flag of the subtree first, so hooks see a consistent hierarchy.
    const auto walk = Scratch<std::pair<SceneObject*, bool>>().Borrow();
    const auto changed = Scratch<Ref<SceneObject>>().Borrow();
    std::vector<std::pair<SceneObject*, bool>>& stack = *walk;
    stack.push_back({this, parentActive});
    while (!stack.empty()) {
        auto [o, pa] = stack.back();
        stack.pop_back();
        // Being active takes an active parent and the object's own flag; prototypes and objects
        // marked for destruction are excluded whatever those say.
        const bool now = pa && o->activeSelf_ && !o->prototype_ && !o->pendingDestroy_;
        // Children depend on this object only through its result, so an unchanged result ends the
        // branch. Deactivating A above an already inactive B skips B and everything below it.
        if (now == o->activeInHierarchy_) continue;  // nothing below changes either
        o->activeInHierarchy_ = now;
        TreeChanged(o);
        changed->emplace_back(o);
        // Pushed in reverse because the stack pops the last entry first: for children B and C, C
        // goes in before B, so B and its subtree are handled before C.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back({it->get(), now});
    }
    for (const Ref<SceneObject>& ref : *changed) {
        SceneObject* o = ref.get();
        if (!o) continue;
        // Reads the flag as it is now, not as the walk left it, because an earlier hook may have
        // changed it in a nested pass. Components already brought to that state are skipped by
        // their own flags.
        if (o->activeInHierarchy_) o->ActivateComponents();
        else o->DeactivateComponents();
    }
}

void SceneObject::ActivateComponents() {
    // Hooks may destroy any component, or this object, at once: hold them all by weak handles.
    Ref<SceneObject> self(this);
    const auto list = Scratch<Ref<Component>>().Borrow();
    // A copy, because hooks may add or remove components. One added by a hook is missing from this
    // list, but Attach wakes it itself as long as the object is active.
    for (const auto& c : components_) list->emplace_back(c.get());
    for (const Ref<Component>& ref : *list) {
        if (!self || !activeInHierarchy_) return;  // destroyed or deactivated by a hook
        Component* c = ref.get();
        if (!c || c->IsPendingDestroy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (!self || !ref) continue;
        }
        // Checked afresh after Awake, which may have disabled or destroyed the component or
        // deactivated the object.
        if (activeInHierarchy_ && c->enabledSelf() && !c->enabledCalled_ && !c->IsPendingDestroy()) {
            c->enabledCalled_ = true;
            Engine::Current().OnComponentEnabled(c);
            c->OnEnable();
        }
    }
}

void SceneObject::DeactivateComponents() {
    // The loop reads only this list and its handles, not the object's members, so it can finish
    // even if OnDisable destroys the object.
    const auto list = Scratch<Ref<Component>>().Borrow();
    for (const auto& c : components_) list->emplace_back(c.get());
    for (const Ref<Component>& ref : *list) {
        Component* c = ref.get();
        if (!c) continue;
        if (c->enabledCalled_) {
            // Cleared before the hook so a nested deactivation does not repeat OnDisable, and so
            // the next activation runs OnEnable again. awoken_ stays set, which keeps Awake to a
            // single run.
            c->enabledCalled_ = false;
            Engine::Current().OnComponentDisabled(c);
            c->OnDisable();
            if (!ref) continue;  // the hook destroyed it
        }
        // Outside the enabledCalled_ test: routines of a component that was not enabled are
        // stopped as well.
        c->StopAllRoutines();
    }
}

void SceneObject::Destroy(Object* target, float delaySeconds) {
    if (!target) return;
    Engine::Current().Destroy(target, delaySeconds);
}

void SceneObject::DestroyImmediate(Object* target) { Engine::Current().DestroyImmediate(target); }

namespace {
// Puts a fresh copy in place (under parent or at the root of the active scene), sets its world
// pose when given, and only then wakes it, so Awake sees the final placement.
SceneObject* Place(std::unique_ptr<SceneObject> clone, Transform* parent, const Vector3* position,
                   const Quaternion* rotation) {
    // Taken before the move; handing over the unique_ptr does not relocate the object, so the
    // pointer still holds.
    SceneObject* o = clone.get();
    if (parent) {
        SceneObject* p = parent->gameObject();
        o->transform()->SetParentOwnership(p, std::move(clone));
    } else {
        Scene::Active()->AddRoot(std::move(clone));
    }
    // rotation is read whenever position is given, so callers pass both or neither. The pose comes
    // after parenting because a world pose has to be worked out against the final parent.
    if (position) o->transform()->SetPositionAndRotation(*position, *rotation);
    return o;
}
} // namespace

SceneObject* SceneObject::Instantiate(const SceneObject& original, Transform* parent) {
    SceneObject* o = Place(ObjectCloner::Clone(original), parent, nullptr, nullptr);
    // The hooks of the copy run here, once it is linked.
    o->RefreshActive();
    return o;
}

SceneObject* SceneObject::Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                      Transform* parent) {
    SceneObject* o = Place(ObjectCloner::Clone(original), parent, &position, &rotation);
    o->RefreshActive();
    return o;
}

void SceneObject::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    SceneObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root != object) Log::Warning("DontDestroyOnLoad: \"", object->name, "\" is not a root; keeping its root \"", root->name, "\"");
    Scene* from = root->scene_;
    Scene& to = Engine::Current().persistentScene();
    // A detached tree has no scene to leave, and a root already in the persistent scene needs no
    // move.
    if (!from || from == &to) return;
    std::unique_ptr<SceneObject> owned = from->TakeRoot(root);
    // The active flags are not recomputed, so changing scenes runs no OnEnable or OnDisable.
    if (owned) to.AddRoot(std::move(owned));
}

std::vector<SceneObject*> SceneObject::AllRoots() {
    // The order matters to Find and FindWithTag: with equal matches, the active scene's object
    // wins over a persistent one.
    std::vector<SceneObject*> out = Engine::Current().activeScene().GetRootGameObjects();
    for (SceneObject* r : Engine::Current().persistentScene().GetRootGameObjects()) out.push_back(r);
    return out;
}

namespace {
SceneObject* FindByName(SceneObject* o, const std::string& n) {
    // Everything below an inactive object is inactive too, so the whole branch can be dropped.
    if (!o->activeInHierarchy() || o->IsPendingDestroy()) return nullptr;
    if (o->name == n) return o;
    for (const auto& c : o->children())
        if (SceneObject* f = FindByName(c.get(), n)) return f;
    return nullptr;
}
void CollectTagged(SceneObject* o, const std::string& tag, std::vector<SceneObject*>& out) {
    if (!o->activeInHierarchy() || o->IsPendingDestroy()) return;
    if (o->tag == tag) out.push_back(o);
    for (const auto& c : o->children()) CollectTagged(c.get(), tag, out);
}
} // namespace

// A plain name is searched at every depth, but a path must start at a root: "a/b/c" looks for
// roots named "a" and asks each one's transform for "b/c". Roots sharing the name are tried in
// turn until one leads to an active object.
SceneObject* SceneObject::Find(const std::string& nameOrPath) {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        const std::string head = nameOrPath.substr(0, slash);
        for (SceneObject* r : AllRoots()) {
            if (r->name != head || !r->activeInHierarchy()) continue;
            Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    for (SceneObject* r : AllRoots())
        if (SceneObject* f = FindByName(r, nameOrPath)) return f;
    return nullptr;
}

// Gathers every match before taking the first, so it costs a full walk even when the match comes
// early.
SceneObject* SceneObject::FindWithTag(const std::string& tagName) {
    auto all = FindGameObjectsWithTag(tagName);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(const std::string& tagName) {
    std::vector<SceneObject*> out;
    for (SceneObject* r : AllRoots()) CollectTagged(r, tagName, out);
    return out;
}

} // namespace engine
