#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// Registers a component type's fields: the one list that drives loading, saving and copying.
template <typename C> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    static const TypeInfo& Define(const char* name, const TypeInfo& (*base)(), void (*reflect)(TypeBuilder<C>&)) {
        std::function<std::unique_ptr<Component>()> create;
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
            create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        }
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
        const std::string fieldName = name;
        f.load = [member, fieldName](Component& o, const nlohmann::json& j, LoadContext& ctx) {
            FieldCodec<T>::Load(static_cast<C&>(o).*member, j, ctx, fieldName);
        };
        f.save = [member](const Component& o, nlohmann::json& j, SaveContext& ctx) {
            FieldCodec<T>::Save(static_cast<const C&>(o).*member, j, ctx);
        };
        f.copy = [member](const Component& src, Component& dst, const CopyContext& ctx) {
            T& d = static_cast<C&>(dst).*member;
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
            T value = std::invoke(getter, static_cast<const C&>(o));
            FieldCodec<T>::Load(value, j, ctx, fieldName);
            std::invoke(setter, static_cast<C&>(o), value);
        };
        f.save = [getter](const Component& o, nlohmann::json& j, SaveContext& ctx) {
            FieldCodec<T>::Save(std::invoke(getter, static_cast<const C&>(o)), j, ctx);
        };
        f.copy = [getter, setter](const Component& src, Component& dst, const CopyContext& ctx) {
            T value = std::invoke(getter, static_cast<const C&>(src));
            FieldCodec<T>::Remap(value, ctx);
            std::invoke(setter, static_cast<C&>(dst), value);
        };
        info_.AddField(std::move(f));
        return *this;
    }

private:
    TypeInfo& info_;
};

} // namespace engine
