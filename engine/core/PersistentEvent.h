/*
 * Joins listeners stored as data with listeners added in code behind one event. Invoke converts
 * the first event argument into a MethodArg, hands it to each stored call, then passes all the
 * arguments to the runtime event. The codecs below load, save and remap the stored calls as a
 * plain list, so code listeners do not reach saved data. Remapping after a copy points the calls
 * at the copied objects and clears the code listeners.
 */
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/PersistentCall.h"

namespace engine {

namespace detail {
// Picks the MethodArg kind from the static type at compile time. Returns false, leaving out
// untouched, for types with no matching kind.
template <typename A> bool ToMethodArg(const A& v, MethodArg& out) {
    using P = std::remove_cvref_t<A>;
    // Must come before the integral test, as bool is an integral type too and would end up as Int.
    if constexpr (std::is_same_v<P, bool>) {
        out.kind = MethodArg::Kind::Bool;
        out.b = v;
    } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
        out.kind = MethodArg::Kind::Int;
        out.i = static_cast<int>(v);
        out.f = static_cast<float>(out.i);
    } else if constexpr (std::is_floating_point_v<P>) {
        out.kind = MethodArg::Kind::Float;
        out.f = static_cast<float>(v);
    } else if constexpr (std::is_same_v<P, std::string>) {
        out.kind = MethodArg::Kind::String;
        out.s = v;
    } else if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<P>>>) {
        out.kind = MethodArg::Kind::Object;
        // Constness is dropped because MethodArg has one object pointer for const and non-const
        // arguments alike.
        out.object = const_cast<Object*>(static_cast<const Object*>(v));
    } else {
        return false;
    }
    return true;
}
} // namespace detail

// An event with two kinds of listeners: calls stored in content (a target object and a method
// name, see PersistentCall) and listeners added in code. Invoke runs the stored calls first, in
// order, then the code listeners. RemoveAllListeners drops only the code listeners, as content
// wiring belongs to the screen. A copied object tree keeps the stored calls (pointed at the
// copies) and starts with no code listeners.
template <typename... Args> class PersistentEvent {
public:
    ListenerId AddListener(typename Event<Args...>::Listener fn, const void* owner = nullptr) {
        return runtime_.AddListener(std::move(fn), owner);
    }
    void RemoveListener(ListenerId id) { runtime_.RemoveListener(id); }
    void RemoveListeners(const void* owner) { runtime_.RemoveListeners(owner); }
    void RemoveAllListeners() { runtime_.RemoveAllListeners(); }
    // Counts code listeners alone; persistentCount has the stored ones.
    int listenerCount() const { return runtime_.listenerCount(); }

    std::vector<PersistentCall>& persistentCalls() { return calls_; }
    const std::vector<PersistentCall>& persistentCalls() const { return calls_; }
    int persistentCount() const { return static_cast<int>(calls_.size()); }
    void AddPersistentCall(PersistentCall call) { calls_.push_back(std::move(call)); }

    void Invoke(Args... args) {
        if (!calls_.empty()) {
            MethodArg arg;
            // Stays null when the event has no arguments or the first has an unsupported type; a
            // dynamic call then logs a warning and does nothing.
            const MethodArg* dyn = nullptr;
            if constexpr (sizeof...(Args) >= 1) {
                // Stored calls see the first argument alone: an event of (int, string) passes on
                // just the int.
                if (detail::ToMethodArg(First(args...), arg)) dyn = &arg;
            }
            // A call may change the list (a screen rebuilt by its own button): run a copy.
            const std::vector<PersistentCall> calls = calls_;
            for (const PersistentCall& c : calls) c.Invoke(dyn);
        }
        runtime_.Invoke(args...);
    }

    // For the field codec: code listeners never travel with a copy.
    void DropCodeListeners() { runtime_.RemoveAllListeners(); }

private:
    // Returns a reference into Invoke's own parameters, valid as long as that call runs.
    template <typename A, typename... Rest> static const A& First(const A& a, const Rest&...) { return a; }

    std::vector<PersistentCall> calls_;
    Event<Args...> runtime_;
};

// Stored as a list of calls (see PersistentCall).
template <> struct FieldCodec<PersistentCall> {
    static void Load(PersistentCall& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        // Without a method name the whole entry is rejected and v stays as it was.
        if (!j.is_object() || !j.contains("method") || !j["method"].is_string()) {
            ctx.Error(f, "expected {\"target\": ..., \"method\": \"Name\"}");
            return;
        }
        v.method = j["method"].get<std::string>();
        // A missing target is reported, but the other keys are still read.
        if (auto it = j.find("target"); it != j.end()) FieldCodec<Ref<SceneObject>>::Load(v.target, *it, ctx, f + ".target");
        else ctx.Error(f, "a call needs a target");
        if (auto it = j.find("component"); it != j.end()) FieldCodec<std::string>::Load(v.component, *it, ctx, f + ".component");
        if (auto it = j.find("dynamic"); it != j.end()) FieldCodec<bool>::Load(v.dynamic, *it, ctx, f + ".dynamic");
        if (auto it = j.find("argument"); it != j.end()) {
            // An object with a ref key fills objectArgument, which FixedArgument prefers over the
            // plain argument.
            if (it->is_object() && it->contains("ref")) FieldCodec<Ref<SceneObject>>::Load(v.objectArgument, *it, ctx, f + ".argument");
            else if (it->is_null() || it->is_boolean() || it->is_number() || it->is_string()) v.argument = *it;
            else ctx.Error(f + ".argument", "expected a bool, a number, a text or {\"ref\": ...}");
        }
    }
    static void Save(const PersistentCall& v, nlohmann::json& j, SaveContext& ctx) {
        j = nlohmann::json::object();
        FieldCodec<Ref<SceneObject>>::Save(v.target, j["target"], ctx);
        // Optional keys are written only when set, so a reloaded call falls back to its defaults.
        if (!v.component.empty()) j["component"] = v.component;
        j["method"] = v.method;
        if (v.dynamic) j["dynamic"] = true;
        if (v.objectArgument) {
            nlohmann::json r;
            FieldCodec<Ref<SceneObject>>::Save(v.objectArgument, r, ctx);
            // Load recognises an object argument by its ref key, so the saved reference is wrapped
            // in one.
            j["argument"] = {{"ref", r}};
        } else if (!v.argument.is_null()) {
            j["argument"] = v.argument;
        }
    }
    // Both references are remapped; names and plain arguments are already right in a copy.
    static void Remap(PersistentCall& v, const CopyContext& ctx) {
        FieldCodec<Ref<SceneObject>>::Remap(v.target, ctx);
        FieldCodec<Ref<SceneObject>>::Remap(v.objectArgument, ctx);
    }
};

template <typename... Args> struct FieldCodec<PersistentEvent<Args...>, void> {
    static void Load(PersistentEvent<Args...>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        FieldCodec<std::vector<PersistentCall>>::Load(v.persistentCalls(), j, ctx, f);
    }
    static void Save(const PersistentEvent<Args...>& v, nlohmann::json& j, SaveContext& ctx) {
        FieldCodec<std::vector<PersistentCall>>::Save(v.persistentCalls(), j, ctx);
    }
    static void Remap(PersistentEvent<Args...>& v, const CopyContext& ctx) {
        v.DropCodeListeners();
        FieldCodec<std::vector<PersistentCall>>::Remap(v.persistentCalls(), ctx);
    }
};

} // namespace engine
