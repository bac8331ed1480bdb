/*
 * Turns lists of C++ members into the type-erased load, save, copy and call functions that a
 * TypeInfo holds. Define creates and registers the TypeInfo, then hands a short-lived builder to
 * the reflect callback, whose Field, Property and Method calls each add one entry and return the
 * builder for chaining. The stored lambdas static_cast the Component they receive to C, so an
 * entry may be used only on an object of C or of a type derived from it. FieldCodec does the work
 * that depends on a value's type.
 */
#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/TypeInfo.h"

namespace engine {

namespace detail {
// Picks the argument kind at compile time; bool is tested first because std::is_integral accepts
// it too.
template <typename P> constexpr MethodArg::Kind MethodParamKind() {
    if constexpr (std::is_same_v<P, bool>) return MethodArg::Kind::Bool;
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) return MethodArg::Kind::Int;
    else if constexpr (std::is_floating_point_v<P>) return MethodArg::Kind::Float;
    else if constexpr (std::is_same_v<P, std::string>) return MethodArg::Kind::String;
    else {
        // Depends on P, so it fires only for a type that fits none of the earlier branches.
        static_assert(std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_pointer_t<P>>,
                      "a callable method takes bool, a number, a text or an object pointer");
        return MethodArg::Kind::Object;
    }
}

// Numbers and bools convert among themselves; texts and objects only to their own kind.
template <typename P> bool ConvertMethodArg(const MethodArg& a, P& out) {
    using K = MethodArg::Kind;
    if constexpr (std::is_same_v<P, std::string>) {
        if (a.kind != K::String) return false;
        out = a.s;
        return true;
    } else if constexpr (std::is_pointer_v<P>) {
        using T = std::remove_cv_t<std::remove_pointer_t<P>>;
        out = nullptr;
        // No argument or a null object counts as a valid null pointer, so the method is still
        // called and has to handle nullptr. A non-null object of the wrong type is refused further
        // down.
        if (a.kind == K::None || (a.kind == K::Object && !a.object)) return true;
        if (a.kind != K::Object) return false;
        out = dynamic_cast<P>(a.object);
        // A scene object given for a component parameter: its first component of that type.
        if constexpr (std::is_base_of_v<Component, T>) {
            if (!out)
                if (auto* so = dynamic_cast<SceneObject*>(a.object)) out = so->GetComponent<T>();
        }
        return out != nullptr;
    } else {
        // A double holds an int or a float exactly, so one variable serves all three kinds. The
        // cast to P truncates: a Float of 2.9 reaches an int parameter as 2, while a bool
        // parameter takes 0.5 as true.
        double v = 0;
        switch (a.kind) {
        case K::Bool: v = a.b ? 1 : 0; break;
        case K::Int: v = a.i; break;
        case K::Float: v = a.f; break;
        // Unlike for pointers, a missing argument is refused here.
        default: return false;
        }
        if constexpr (std::is_same_v<P, bool>) out = v != 0;
        else out = static_cast<P>(v);
        return true;
    }
}
} // namespace detail

// Registers a component type's fields: the one list that drives loading, saving and copying.
template <typename C> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    static const TypeInfo& Define(const char* name, const TypeInfo& (*base)(), void (*reflect)(TypeBuilder<C>&)) {
        std::function<std::unique_ptr<Component>()> create;
        // Abstract types and those without a default constructor leave create empty, so
        // TypeInfo::CanCreate reports false.
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
            create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        }
        // Calling base() registers the base type first if that has not happened yet. The fields
        // follow afterwards, because AddField looks for duplicate names up through that base.
        TypeInfo& info = TypeInfo::Register(std::make_unique<TypeInfo>(name, &base(), std::move(create)));
        TypeBuilder<C> builder(info);
        reflect(builder);
        return info;
    }

    // A public member field (it may be declared in a base class of C).
    template <typename T, typename Owner> TypeBuilder& Field(const char* name, T Owner::*member) {
        static_assert(std::is_base_of_v<Owner, C>);
        FieldInfo f;
        f.name = name;
        // The lambda keeps its own string, so it does not depend on the lifetime of name.
        const std::string fieldName = name;
        f.load = [member, fieldName](Component& o, const nlohmann::json& j, LoadContext& ctx) {
            FieldCodec<T>::Load(static_cast<C&>(o).*member, j, ctx, fieldName);
        };
        f.save = [member](const Component& o, nlohmann::json& j, SaveContext& ctx) {
            FieldCodec<T>::Save(static_cast<const C&>(o).*member, j, ctx);
        };
        f.copy = [member](const Component& src, Component& dst, const CopyContext& ctx) {
            T& d = static_cast<C&>(dst).*member;
            // Remap works on the destination's value, so the copy has to come first; the source
            // stays unchanged.
            d = static_cast<const C&>(src).*member;
            FieldCodec<T>::Remap(d, ctx);
        };
        info_.AddField(std::move(f));
        return *this;
    }

    // A value reached through a getter and a setter (the setter applies its side effects).
    // Not for references: those need a field of their own.
    template <typename G, typename S> TypeBuilder& Property(const char* name, G getter, S setter) {
        using T = std::decay_t<std::invoke_result_t<G, const C&>>;
        FieldInfo f;
        f.name = name;
        const std::string fieldName = name;
        f.load = [getter, setter, fieldName](Component& o, const nlohmann::json& j, LoadContext& ctx) {
            // Starts from the current value, so whatever the codec leaves alone goes back through
            // the setter as it was. T is decayed, so a getter returning const Vector3& still gives
            // a separate copy here.
            T value = std::invoke(getter, static_cast<const C&>(o));
            FieldCodec<T>::Load(value, j, ctx, fieldName);
            std::invoke(setter, static_cast<C&>(o), value);
        };
        f.save = [getter](const Component& o, nlohmann::json& j, SaveContext& ctx) {
            FieldCodec<T>::Save(std::invoke(getter, static_cast<const C&>(o)), j, ctx);
        };
        f.copy = [getter, setter](const Component& src, Component& dst, const CopyContext& ctx) {
            T value = std::invoke(getter, static_cast<const C&>(src));
            // Comes before the setter, so the setter runs once, with the final value.
            FieldCodec<T>::Remap(value, ctx);
            std::invoke(setter, static_cast<C&>(dst), value);
        };
        info_.AddField(std::move(f));
        return *this;
    }

    // A method content may call by name (stored event calls): no argument, or one bool, whole
    // number, number, text, or pointer to a scene object or component.
    template <typename R, typename Owner> TypeBuilder& Method(const char* name, R (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Owner, C>);
        MethodInfo m;
        m.name = name;
        // The argument is ignored, whatever its kind, and the method's result is dropped.
        m.call = [fn](Component& o, const MethodArg&) {
            (static_cast<C&>(o).*fn)();
            return true;
        };
        info_.AddMethod(std::move(m));
        return *this;
    }
    template <typename R, typename Owner, typename A> TypeBuilder& Method(const char* name, R (Owner::*fn)(A)) {
        static_assert(std::is_base_of_v<Owner, C>);
        using P = std::remove_cvref_t<A>;
        MethodInfo m;
        m.name = name;
        m.param = detail::MethodParamKind<P>();
        m.call = [fn](Component& o, const MethodArg& arg) {
            // P has no const or reference, so a const std::string& parameter binds to this local
            // string during the call. For a float parameter, an Int argument of 3 arrives as 3.0f.
            P value{};
            if (!detail::ConvertMethodArg(arg, value)) return false;
            (static_cast<C&>(o).*fn)(value);
            return true;
        };
        info_.AddMethod(std::move(m));
        return *this;
    }

private:
    // Owned by the type registry; the builder only borrows it while Define runs.
    TypeInfo& info_;
};

} // namespace engine
