#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class LoadContext;
class SaveContext;
class CopyContext;
class Object;

// A value handed to a registered method by a stored event call: nothing, a bool, a whole number,
// a number, a text or an object (a scene object or a component).
struct MethodArg {
    enum class Kind { None, Bool, Int, Float, String, Object };
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Object* object = nullptr;
};

// One registered method of a component type that content can call (button clicks and the like).
// `param` is what it takes (None for no argument); `call` converts the argument and calls it, and
// returns false (without calling) when the argument does not fit.
struct MethodInfo {
    std::string name;
    MethodArg::Kind param = MethodArg::Kind::None;
    std::function<bool(Component& owner, const MethodArg& arg)> call;
};

// One registered field of a component: how to load, save and copy it.
struct FieldInfo {
    std::string name;
    std::function<void(Component& owner, const nlohmann::json& value, LoadContext& ctx)> load;
    std::function<void(const Component& owner, nlohmann::json& out, SaveContext& ctx)> save;
    // Copies the value from src to dst and points references inside the copied tree at the copies.
    std::function<void(const Component& src, Component& dst, const CopyContext& ctx)> copy;
};

// What the engine knows of a component type: its name, base, factory and field list.
class TypeInfo {
public:
    TypeInfo(std::string name, const TypeInfo* base, std::function<std::unique_ptr<Component>()> create);

    const std::string& name() const { return name_; }
    const TypeInfo* base() const { return base_; }
    // Null for abstract types.
    std::unique_ptr<Component> Create() const;
    bool CanCreate() const { return static_cast<bool>(create_); }
    // Fields of this type only; ForEachField walks the bases first.
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
    const FieldInfo* FindField(const std::string& name) const;
    // Registered methods; FindMethod looks in the bases too.
    const std::vector<MethodInfo>& ownMethods() const { return methods_; }
    const MethodInfo* FindMethod(const std::string& name) const;
    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base_)
            if (t == &other) return true;
        return false;
    }

    void AddField(FieldInfo field);
    void AddMethod(MethodInfo method);

    // Every registered type by name, or nullptr.
    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();
    static TypeInfo& Register(std::unique_ptr<TypeInfo> info);

private:
    std::string name_;
    const TypeInfo* base_;
    std::function<std::unique_ptr<Component>()> create_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

} // namespace engine

// Inside a component class: declares its type information. Base is the direct base class.
#define ENGINE_COMPONENT(Self, Base)                                                              \
public:                                                                                           \
    using BaseType = Base;                                                                        \
    static const ::engine::TypeInfo& StaticType();                                                \
    const ::engine::TypeInfo& GetType() const override { return Self::StaticType(); }             \
                                                                                                  \
private:

// In the component's source file, followed by a block that registers the fields with `t`:
//   ENGINE_REGISTER(Rigidbody) { t.Field("mass", &Rigidbody::mass); }
#define ENGINE_REGISTER(Self) ENGINE_REGISTER_NAMED(Self, #Self)
#define ENGINE_REGISTER_NAMED(Self, NameText)                                                     \
    static void Self##_Reflect(::engine::TypeBuilder<Self>& t);                                   \
    const ::engine::TypeInfo& Self::StaticType() {                                                \
        static const ::engine::TypeInfo& info =                                                   \
            ::engine::TypeBuilder<Self>::Define(NameText, &Self::BaseType::StaticType, &Self##_Reflect); \
        return info;                                                                              \
    }                                                                                             \
    [[maybe_unused]] static const bool Self##_registered = (Self::StaticType(), true);            \
    static void Self##_Reflect([[maybe_unused]] ::engine::TypeBuilder<Self>& t)
