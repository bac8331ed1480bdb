/*
 * Keeps one settings component reachable through a static reference and lends out its values, with
 * built-in defaults as the fallback. Awake claims the reference, OnDestroy gives it up, and
 * InstanceOrDefaults reads it for the callers.
 */
#include "game/softbody/SolverSettings.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

engine::Ref<SolverSettings> SolverSettings::Instance;

ENGINE_REGISTER(SolverSettings) {
    t.Field("iterations", &SolverSettings::iterations);
    t.Field("deltaToFix", &SolverSettings::deltaToFix);
    t.Field("collisionMass", &SolverSettings::collisionMass);
    t.Field("stayMass", &SolverSettings::stayMass);
    t.Field("minDist", &SolverSettings::minDist);
    t.Field("pushCoeff", &SolverSettings::pushCoeff);
    t.Field("EXPERIMENTAL", &SolverSettings::EXPERIMENTAL);
    t.Field("try1", &SolverSettings::try1);
    t.Field("try2", &SolverSettings::try2);
    t.Field("try3", &SolverSettings::try3);
}

void SolverSettings::Awake() {
    if (Instance && Instance.get() != this) engine::SceneObject::Destroy(gameObject());
    else Instance = this;
    // Detached first, so that the object no longer hangs below a parent that belongs to the scene.
    transform()->SetParent(nullptr);
    engine::SceneObject::DontDestroyOnLoad(gameObject());
}

void SolverSettings::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the surviving object.
    if (Instance.get() == this) Instance.Reset();
}

const SolverSettings& SolverSettings::InstanceOrDefaults() {
    static bool warned = false;
    if (SolverSettings* s = Instance.get()) {
        // Finding a live object rearms the message, so a later loss of the settings is logged
        // again, once.
        warned = false;
        return *s;
    }
    if (!warned) {
        engine::Log::Error("SolverSettings: no settings object in the scene; cars use the default values");
        warned = true;
    }
    static const SolverSettings defaults;
    return defaults;
}
