#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// A piece of behaviour or data on a scene object. The engine calls the lifecycle hooks in the
// frame order of the engine loop; override the ones you need (never call the base versions).
class Component : public Object {
public:
    Component();
    ~Component() override;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }

    // The owning object; valid for the component's whole life.
    SceneObject* gameObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;

    // Behaviours have an enable flag; plain components are always enabled.
    virtual bool enabledSelf() const { return true; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Takes the component out of the per-step and per-frame updates (FixedUpdate, Update,
    // LateUpdate) until resumed; it stays enabled, keeps its place in update order and still gets
    // Start, contacts and its routines. For behaviours that only follow what cannot change
    // meanwhile (parts of a sleeping body).
    void PauseUpdates(bool paused);
    bool updatesPaused() const { return updatesPaused_; }

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;

    // Starts a routine owned by this component and runs it to its first wait.
    // Routines stop when the component is destroyed or its object deactivated (not when a
    // behaviour is merely disabled).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { skipFixedUpdate_ = true; }
    virtual void Update() { skipUpdate_ = true; }
    virtual void LateUpdate() { skipLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

protected:
    // Behaviours call this when their flag changes.
    void EnabledFlagChanged();

private:
    friend class SceneObject;
    friend class Engine;
    friend class RoutineScheduler;

    SceneObject* owner_ = nullptr;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool skipFixedUpdate_ = false;
    bool skipUpdate_ = false;
    bool skipLateUpdate_ = false;
    bool updatesPaused_ = false;
    int enabledFrame_ = 0;        // frame in which it was last enabled; Start waits for the next one
    int listSlot_[3] = {-1, -1, -1};
    int startSlot_ = -1;
    std::vector<RoutineHandle> routines_;
};

// A component with an enable flag.
class Behaviour : public Component {
    ENGINE_COMPONENT(Behaviour, Component)
public:
    bool enabled() const { return enabled_; }
    // Enabling calls OnEnable (when the object is active), disabling calls OnDisable.
    void SetEnabled(bool value);
    bool enabledSelf() const override { return enabled_; }

private:
    bool enabled_ = true;
};

} // namespace engine

// Component and SceneObject are used together; either header gives both.
#include "engine/core/SceneObject.h"
