/*
 * Runs one stored call: finds the target, takes the event's argument or builds one from the stored
 * JSON, then looks for a method of that name on the target's components. SetActive with no
 * component named is handled on the object itself, before that search. The first component that
 * matches ends the search, even if the argument does not fit its method.
 */
#include "engine/core/PersistentCall.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
MethodArg FixedArgument(const PersistentCall& call) {
    MethodArg a;
    const nlohmann::json& j = call.argument;
    if (call.objectArgument) {
        a.kind = MethodArg::Kind::Object;
        a.object = call.objectArgument.get();
    } else if (j.is_boolean()) {
        a.kind = MethodArg::Kind::Bool;
        a.b = j.get<bool>();
    } else if (j.is_number_integer() && std::fabs(j.get<double>()) <= std::numeric_limits<int>::max()) {
        // Integers beyond the int range fall through to Float: 3000000000 exceeds 2147483647 and
        // is stored as a float.
        a.kind = MethodArg::Kind::Int;
        a.i = static_cast<int>(j.get<std::int64_t>());
        // Filled in as well, so the value is at hand as a float too.
        a.f = static_cast<float>(a.i);
    } else if (j.is_number() && std::fabs(j.get<double>()) <= std::numeric_limits<float>::max()) {
        a.kind = MethodArg::Kind::Float;
        a.f = static_cast<float>(j.get<double>());
    } else if (j.is_string()) {
        a.kind = MethodArg::Kind::String;
        a.s = j.get<std::string>();
    }
    return a;
}

// An object argument given as a scene object reaches a method taking a component through the
// first component of that type on it; the converter in TypeBuilder handles both forms.
bool CallMethod(const MethodInfo& m, Component& c, const MethodArg& arg) {
    if (m.param == MethodArg::Kind::None) return m.call(c, arg);
    // An object parameter may go without an argument; for the other kinds a missing one is a
    // misfit.
    if (arg.kind == MethodArg::Kind::None && m.param != MethodArg::Kind::Object) return false;
    return m.call(c, arg);
}
} // namespace

void PersistentCall::Invoke(const MethodArg* dynamicArg) const {
    SceneObject* o = target.get();
    if (!o) {
        Log::Warning("Event call \"", method, "\": its target object is missing");
        return;
    }
    MethodArg arg = dynamic ? (dynamicArg ? *dynamicArg : MethodArg{}) : FixedArgument(*this);
    if (dynamic && !dynamicArg) {
        Log::Warning("Event call \"", method, "\" on \"", o->name, "\" asks for the event's argument, but the event has none");
        return;
    }
    if (component.empty() && method == "SetActive") {
        if (arg.kind == MethodArg::Kind::Bool || arg.kind == MethodArg::Kind::Int) {
            // An int works as a flag: 0 gives false, anything else true.
            o->SetActive(arg.kind == MethodArg::Kind::Bool ? arg.b : arg.i != 0);
        } else {
            Log::Warning("Event call SetActive on \"", o->name, "\" needs true or false");
        }
        return;
    }
    for (const auto& c : o->components()) {
        if (c->IsPendingDestroy()) continue;
        const TypeInfo& type = c->GetType();
        if (!component.empty()) {
            bool match = false;
            // Walks up the base types, so naming a base class also finds components derived from
            // it.
            for (const TypeInfo* t = &type; t && !match; t = t->base()) match = t->name() == component;
            if (!match) continue;
        }
        const MethodInfo* m = type.FindMethod(method);
        if (!m) continue;
        if (!CallMethod(*m, *c, arg))
            Log::Warning("Event call \"", method, "\" on \"", o->name, "\": the argument does not fit the method");
        return;
    }
    Log::Warning("Event call: object \"", o->name, "\" has no ", component.empty() ? "component" : component,
                 " with a method \"", method, "\"");
}

} // namespace engine
