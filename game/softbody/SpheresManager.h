#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

// Sphere editing of the driven car's nodes. While `isOn`, every car's solver keeps running so a
// node dragged by hand becomes permanent damage. (Markers, selection and the move handle come
// with the sphere-editing screen.)
class SpheresManager : public engine::Behaviour {
    ENGINE_COMPONENT(SpheresManager, engine::Behaviour)
public:
    // The play scene's manager, set when created.
    static engine::Ref<SpheresManager> Instance;

    bool isOn = false;          // sphere editing is on
    engine::Event<bool> IsOn;   // raised with the new isOn after every toggle

    void Awake() override;
    void OnDestroy() override;
};
