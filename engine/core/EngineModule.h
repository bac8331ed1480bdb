#pragma once

namespace engine {

class Scene;

// A subsystem that plugs into the engine loop (physics, rendering, audio, input...). The engine
// knows modules only through these hooks; each is called in module order (lower first).
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Order among modules; lower runs first.
    virtual int order() const { return 0; }
    // Step 1: gather input events.
    virtual void OnBeginFrame() {}
    // Step 3, at the start of each physics step, before FixedUpdate.
    virtual void OnBeforeFixedUpdate() {}
    // Step 3, after FixedUpdate and the routines waiting for a step: simulate and send callbacks.
    virtual void OnPhysicsStep(float /*seconds*/) {}
    // Step 3, once per frame after all of the frame's physics steps (also when there were none).
    virtual void OnAfterPhysicsSteps() {}
    // Step 4, after LateUpdate: work that needs the frame's final placements (interpolation, skinning).
    virtual void OnAfterLateUpdate() {}
    // Step 5: rendering and UI.
    virtual void OnRender() {}
    // Step 6, after deferred destruction.
    virtual void OnEndOfFrame() {}
    // Before a scene's objects are destroyed by a scene load.
    virtual void OnSceneUnloading(Scene&) {}
    virtual void OnSceneLoaded(Scene&) {}
};

} // namespace engine
