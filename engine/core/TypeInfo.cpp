/*
 * Keeps the process-wide table of component types and answers lookups of their fields and methods.
 * Register stores each TypeInfo under its name, AddField and AddMethod fill it, and searches try a
 * type's own entries before going up base_ until it is null. FindField and FindMethod return
 * pointers into vectors, so adding entries can invalidate them.
 */
#include "engine/core/TypeInfo.h"

#include <cassert>
#include <map>

#include "engine/core/Component.h"

namespace engine {

namespace {
std::map<std::string, std::unique_ptr<TypeInfo>>& Registry() {
    // Built on first use, because registration runs during static initialization, whose order
    // across source files is not fixed.
    static std::map<std::string, std::unique_ptr<TypeInfo>> r;
    return r;
}
} // namespace

TypeInfo::TypeInfo(std::string name, const TypeInfo* base, std::function<std::unique_ptr<Component>()> create)
    : name_(std::move(name)), base_(base), create_(std::move(create)) {}

std::unique_ptr<Component> TypeInfo::Create() const { return create_ ? create_() : nullptr; }

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base_) base_->ForEachField(fn);
    for (const FieldInfo& f : fields_) fn(f);
}

const FieldInfo* TypeInfo::FindField(const std::string& name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return base_ ? base_->FindField(name) : nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& name) const {
    for (const MethodInfo& m : methods_)
        if (m.name == name) return &m;
    return base_ ? base_->FindMethod(name) : nullptr;
}

void TypeInfo::AddField(FieldInfo field) {
    assert(!FindField(field.name) && "field registered twice");
    fields_.push_back(std::move(field));
}

void TypeInfo::AddMethod(MethodInfo method) {
    // Unlike AddField, this checks only the type's own list, so a derived type may reuse a base's
    // method name, and FindMethod then returns the derived one.
    for ([[maybe_unused]] const MethodInfo& m : methods_) assert(m.name != method.name && "method registered twice");
    methods_.push_back(std::move(method));
}

const TypeInfo* TypeInfo::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeInfo::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : Registry()) out.push_back(info.get());
    return out;
}

TypeInfo& TypeInfo::Register(std::unique_ptr<TypeInfo> info) {
    // operator[] creates a missing slot as null, which the assert relies on.
    auto& slot = Registry()[info->name()];
    assert(!slot && "two component types share one name");
    slot = std::move(info);
    return *slot;
}

} // namespace engine
