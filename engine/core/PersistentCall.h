#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class SceneObject;

// One stored listener of a PersistentEvent: a method, registered with TypeBuilder::Method, of a
// component on the target object (or the object's own "SetActive"), with a fixed argument or the
// event's own argument. In content:
//   {"target": "popupMain", "method": "SetActive", "argument": false}
//   {"target": "canvas", "component": "MainPopup", "method": "ButtonGarage"}
//   {"target": "settings", "method": "SetSoundValue", "argument": {"ref": "soundSlider"}}
//   {"target": "label", "method": "SetValue", "dynamic": true}
struct PersistentCall {
    Ref<SceneObject> target;
    // Type name of the component to call; empty: the first component whose type has the method.
    std::string component;
    std::string method;
    // Fixed argument: null (none), a bool, a number or a text.
    nlohmann::json argument;
    // Fixed object argument (the component the method takes is looked up on it).
    Ref<SceneObject> objectArgument;
    // Pass the event's own argument instead of the fixed one.
    bool dynamic = false;

    // Calls the method; dynamicArg is the event's argument (nullptr for events without one).
    // A missing target, method or a wrong argument logs a warning and calls nothing.
    void Invoke(const MethodArg* dynamicArg) const;
};

} // namespace engine
