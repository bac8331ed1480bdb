/*
 * Copies a tree in two passes. CloneShape first builds the objects and components top down,
 * recording each original and its copy in the context and in a list of component pairs. Clone then
 * walks the pairs and copies the registered fields, with the context there to turn references to
 * originals into references to copies.
 */
#include "engine/core/ObjectCloner.h"

#include <cassert>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SerializationContext.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace engine {

struct ObjectCloner::Pair {
    const Component* src;
    Component* dst;
};

std::unique_ptr<SceneObject> ObjectCloner::CloneShape(const SceneObject& o, CopyContext& ctx, std::vector<Pair>& pairs) {
    std::unique_ptr<SceneObject> copy = SceneObject::MakeDetached(o.name);
    copy->tag = o.tag;
    copy->layer = o.layer;
    copy->activeSelf_ = o.activeSelf_;
    ctx.Map(&o, copy.get());
    const auto& comps = o.components();
    // MakeDetached has already given the copy a transform, so component 0 is paired with it and
    // the loop starts at 1.
    ctx.Map(comps[0].get(), copy->transform());
    pairs.push_back({comps[0].get(), copy->transform()});
    for (std::size_t i = 1; i < comps.size(); ++i) {
        const Component* src = comps[i].get();
        if (src->IsPendingDestroy()) continue;
        std::unique_ptr<Component> c = src->GetType().Create();
        if (!c) {
            Log::Error("Copy of \"", o.name, "\": component type \"", src->GetType().name(), "\" cannot be created");
            continue;
        }
        assert(typeid(*c) == typeid(*src) && "component class lacks its own ENGINE_COMPONENT declaration");
        Component* raw = copy->Attach(std::move(c));
        ctx.Map(src, raw);
        pairs.push_back({src, raw});
    }
    for (const auto& child : o.children()) {
        if (child->IsPendingDestroy()) continue;
        std::unique_ptr<SceneObject> cc = CloneShape(*child, ctx, pairs);
        cc->parent_ = copy.get();
        copy->children_.push_back(std::move(cc));
    }
    return copy;
}

std::unique_ptr<SceneObject> ObjectCloner::Clone(const SceneObject& original) {
    CopyContext ctx;
    std::vector<Pair> pairs;
    std::unique_ptr<SceneObject> root = CloneShape(original, ctx, pairs);
    // Fields wait until the whole tree is mapped, since a component may refer to an object cloned
    // after it.
    for (const Pair& p : pairs) {
        p.src->GetType().ForEachField([&](const FieldInfo& f) { f.copy(*p.src, *p.dst, ctx); });
    }
    return root;
}

} // namespace engine
