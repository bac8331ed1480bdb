/*
 * Turns JSON into trees of scene objects and back, and gives the scene manager its way to load
 * scene files. Loading runs in two passes that share one LoadContext: LoadNode builds objects
 * depth first, registering ids and reporting bad content by place, then RunFixups settles the
 * references once the objects exist. A scene adds a third step, taking over its roots before it
 * wakes them. Saving numbers the whole tree before SaveNode writes any of it.
 */
#include "engine/assets/ObjectSerializer.h"

#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SerializationContext.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace engine {

using nlohmann::json;

namespace {
// Keys that LoadNode handles itself. A new object key must be added here too, or LoadNode reports
// it as unknown.
const char* kNodeKeys[] = {"name", "id", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "template"};

bool IsNodeKey(const std::string& k) {
    for (const char* n : kNodeKeys)
        if (k == n) return true;
    return false;
}

void LoadComponentFields(Component& c, const json& j, LoadContext& ctx) {
    const TypeInfo& type = c.GetType();
    // The class name sits under "component", or under "type" when the class has no such field.
    const auto isClassKey = [&](const std::string& k) { return k == "component" || (k == "type" && !j.contains("component")); };
    // In registration order (not the file's key order), so setters with side effects on other
    // fields apply the way the type lists them.
    type.ForEachField([&](const FieldInfo& f) {
        if (isClassKey(f.name)) return;
        // A field missing from the JSON isn't touched, so it keeps the value the component already
        // has.
        if (auto it = j.find(f.name); it != j.end()) f.load(c, *it, ctx);
    });
    // The walk above starts from the type's fields and can't notice a misspelt key, so this one
    // starts from the file's keys.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!isClassKey(it.key()) && !type.FindField(it.key()))
            ctx.Error(it.key(), "\"" + type.name() + "\" has no such field; ignored");
}
} // namespace

// Builds one object and, by calling itself, its children. It returns null when the node isn't a
// JSON object; other problems are reported and the object is built from what is usable. The caller
// must link the result to a parent or scene and run the fixups, since references may still be
// open.
std::unique_ptr<SceneObject> ObjectSerializer::LoadNode(const json& node, LoadContext& ctx, const std::string& path) {
    if (!node.is_object()) {
        ctx.where = path;
        ctx.Error("", "an object must be a JSON object; skipped");
        return nullptr;
    }
    std::unique_ptr<SceneObject> o;
    // If the value isn't a string, or names no template with a root, o stays null. The empty
    // object made further down then takes this node's components and children.
    if (auto t = node.find("template"); t != node.end()) {
        std::shared_ptr<Template> tmpl;
        if (t->is_string()) tmpl = Resources::TryLoad<Template>(t->get<std::string>());
        ctx.where = path;
        if (!tmpl || !tmpl->root()) {
            ctx.Error("template", "no template at " + t->dump() + "; an empty object stands in");
        } else {
            // The steps below change the object, so they work on a clone and leave the shared
            // template as it is.
            o = ObjectCloner::Clone(*tmpl->root());
        }
    }
    // The node's own name wins, then the template's, then the default.
    std::string name = o ? o->name : "GameObject";
    if (auto n = node.find("name"); n != node.end()) {
        if (n->is_string()) name = n->get<std::string>();
        else {
            ctx.where = path;
            ctx.Error("name", "expected a text");
        }
    }
    if (!o) o = SceneObject::MakeDetached(name);
    o->name = name;
    // The place shown in messages: a "Wheel" under "Car" is reported as "Car/Wheel".
    const std::string here = path.empty() ? name : path + "/" + name;
    ctx.where = here;

    // Whole-number ids are registered as text, so 7 and "7" name the same object.
    if (auto id = node.find("id"); id != node.end()) {
        if (id->is_string()) ctx.RegisterObject(id->get<std::string>(), o.get());
        else if (id->is_number_integer()) ctx.RegisterObject(std::to_string(id->get<long long>()), o.get());
        else ctx.Error("id", "expected a text or a whole number");
    }
    if (auto tag = node.find("tag"); tag != node.end()) FieldCodec<std::string>::Load(o->tag, *tag, ctx, "tag");
    if (auto layer = node.find("layer"); layer != node.end()) {
        // A number must lie in 0 to 31: 5 sets layer 5, while 32 fails both branches, is reported
        // and leaves the layer unchanged. A name counts when NameToLayer gives no negative result.
        if (int n = -1; layer->is_number_integer() && detail::ReadWhole(*layer, n) && n >= 0 && n < 32) o->layer = n;
        else if (layer->is_string() && LayerMask::NameToLayer(layer->get<std::string>()) >= 0)
            o->layer = LayerMask::NameToLayer(layer->get<std::string>());
        else ctx.Error("layer", "unknown layer " + layer->dump());
    }
    if (auto active = node.find("active"); active != node.end()) {
        bool a = true;
        FieldCodec<bool>::Load(a, *active, ctx, "active");
        // The flag is written straight to the member, which wakes nothing; a scene load calls
        // RefreshActive on its roots at the very end.
        o->activeSelf_ = a;
    }
    Transform* t = o->transform();
    if (auto p = node.find("position"); p != node.end()) {
        // Starts from the current value, not zero, so a codec that leaves v alone on bad input
        // keeps the template's placement. Rotation and scale do the same.
        Vector3 v = t->localPosition();
        FieldCodec<Vector3>::Load(v, *p, ctx, "position");
        t->SetLocalPosition(v);
    }
    if (auto r = node.find("rotation"); r != node.end()) {
        Quaternion q = t->localRotation();
        FieldCodec<Quaternion>::Load(q, *r, ctx, "rotation");
        t->SetLocalRotation(q);
    }
    if (auto s = node.find("scale"); s != node.end()) {
        Vector3 v = t->localScale();
        FieldCodec<Vector3>::Load(v, *s, ctx, "scale");
        t->SetLocalScale(v);
    }
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!IsNodeKey(it.key())) ctx.Error(it.key(), "unknown object key; ignored");

    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) ctx.Error("components", "expected a list");
        else {
            for (std::size_t i = 0; i < comps->size(); ++i) {
                const json& cj = (*comps)[i];
                // The previous component moved ctx.where to its own path, so it is set back before
                // this slot is checked.
                ctx.where = here;
                const std::string slot = "components[" + std::to_string(i) + "]";
                // "component" takes precedence when both keys are there, because "type" is then an
                // ordinary field of the class. LoadComponentFields follows the same rule.
                const char* classKey = cj.is_object() && cj.contains("component") ? "component" : "type";
                if (!cj.is_object() || !cj.contains(classKey) || !cj[classKey].is_string()) {
                    ctx.Error(slot, "a component needs a \"type\" (or \"component\"); skipped");
                    continue;
                }
                const std::string typeName = cj[classKey].get<std::string>();
                const TypeInfo* type = TypeInfo::Find(typeName);
                if (!type) {
                    ctx.Error(slot, "unknown component type \"" + typeName + "\"; skipped");
                    continue;
                }
                ctx.where = here + "/" + typeName;
                Component* c = nullptr;
                // The object already has its Transform, so this entry fills that one instead of
                // adding a second. It is applied after the position, rotation and scale keys.
                if (typeName == "Transform") c = t;
                else if (!type->CanCreate()) {
                    ctx.Error(slot, "component type \"" + typeName + "\" cannot be created; skipped");
                    continue;
                } else {
                    c = o->AddComponent(*type);
                }
                if (c) LoadComponentFields(*c, cj, ctx);
            }
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            ctx.where = here;
            ctx.Error("children", "expected a list");
        } else {
            for (const json& cj : *children) {
                std::unique_ptr<SceneObject> child = LoadNode(cj, ctx, here);
                if (!child) continue;
                // The parent owns the child through children_, and parent_ is only a plain pointer
                // back. Children cloned from a template stay, and these come after them.
                child->parent_ = o.get();
                o->children_.push_back(std::move(child));
            }
        }
    }
    return o;
}

// For a single tree outside a scene. The root is made known to the context before the fixups run,
// because references are looked up within this tree.
std::unique_ptr<SceneObject> ObjectSerializer::LoadTree(const json& node, LoadContext& ctx) {
    std::unique_ptr<SceneObject> root = LoadNode(node, ctx, "");
    if (!root) return nullptr;
    ctx.SetRoot(root.get());
    // Must come after the whole tree is built, since a reference may name an object that stands
    // later in the JSON.
    ctx.RunFixups();
    return root;
}

bool ObjectSerializer::LoadSceneFile(const std::string& path, Scene& scene) {
    json doc;
    if (!Resources::ReadJson(path, doc)) return false;
    // The extension is added back only so that messages name the real file.
    return LoadSceneJson(doc, path + ".json", scene);
}

// Returns false, with the scene untouched, when there is no "objects" list. Bad entries inside the
// list are reported and skipped, and the result is still true.
bool ObjectSerializer::LoadSceneJson(const json& doc, const std::string& file, Scene& scene) {
    LoadContext ctx(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.Error("objects", "a scene needs a list \"objects\"");
        return false;
    }
    // The roots are held here until the references are settled, so the scene never receives a
    // half-linked tree.
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (const json& node : doc["objects"])
        if (auto o = LoadNode(node, ctx, "")) roots.push_back(std::move(o));
    // References may cross between roots: by id, or by a path that starts with a root's name.
    for (auto& r : roots) ctx.AddSceneRoot(r.get());
    ctx.RunFixups();
    // Ownership moves to the scene below, so Refs are kept for the waking step. Waking one root
    // can run code that destroys another, which is why each Ref is tested before use.
    std::vector<Ref<SceneObject>> placed;
    for (auto& r : roots) {
        placed.emplace_back(r.get());
        scene.AddRoot(std::move(r));
    }
    // Wake everything only once the whole scene exists.
    for (auto& r : placed)
        if (r) r->RefreshActive();
    return true;
}

namespace {
// Numbers the tree with each parent before its children: the root gets 0, its first child 1, and
// that child's first child 2. The counter is shared by reference, so no number is used twice.
void AssignIds(const SceneObject& o, SaveContext& ctx, int& next) {
    ctx.Assign(&o, next++);
    for (const auto& c : o.children()) AssignIds(*c, ctx, next);
}

// Needs the ids from AssignIds. Tag, layer, active flag and scale are left out when they have
// their default values, which keeps files short.
json SaveNode(const SceneObject& o, SaveContext& ctx) {
    json j;
    j["name"] = o.name;
    j["id"] = std::to_string(ctx.IdOf(&o));
    if (o.tag != "Untagged") j["tag"] = o.tag;
    if (o.layer != 0) {
        // A named layer is stored by name; one without a name falls back to its number. LoadNode
        // accepts both.
        const std::string ln = LayerMask::LayerToName(o.layer);
        if (!ln.empty()) j["layer"] = ln;
        else j["layer"] = o.layer;
    }
    if (!o.activeSelf()) j["active"] = false;
    const Transform* t = o.transform();
    FieldCodec<Vector3>::Save(t->localPosition(), j["position"], ctx);
    FieldCodec<Quaternion>::Save(t->localRotation(), j["rotation"], ctx);
    if (t->localScale() != Vector3::one()) FieldCodec<Vector3>::Save(t->localScale(), j["scale"], ctx);
    json comps = json::array();
    // Starts at 1 because slot 0 holds the Transform, whose placement is already written in the
    // object's own keys.
    for (std::size_t i = 1; i < o.components().size(); ++i) {
        const Component& c = *o.components()[i];
        if (c.IsPendingDestroy()) continue;
        json cj;
        // A class with a field called "type" is named under "component" instead.
        cj[c.GetType().FindField("type") ? "component" : "type"] = c.GetType().name();
        // Indexing with f.name creates the entry, which the field's codec then fills.
        c.GetType().ForEachField([&](const FieldInfo& f) { f.save(c, cj[f.name], ctx); });
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    if (!o.children().empty()) {
        json children = json::array();
        for (const auto& c : o.children())
            if (!c->IsPendingDestroy()) children.push_back(SaveNode(*c, ctx));
        j["children"] = std::move(children);
    }
    return j;
}
} // namespace

// Ids are given out to all objects first, because a component may refer to an object that is
// written later.
json ObjectSerializer::SaveTree(const SceneObject& root) {
    SaveContext ctx;
    int next = 0;
    AssignIds(root, ctx, next);
    return SaveNode(root, ctx);
}

namespace {
// Scenes are content files "scenes/<name>.json", listed in "scenes/build.json".
[[maybe_unused]] const bool g_sceneFiles = [] {
    // Runs during static initialisation and hands over three functions: read the build list, test
    // whether a scene exists, and fill a scene. The constant exists only to trigger this call.
    SceneManager::SetSceneFiles({
        [](nlohmann::json& doc) { return Resources::ReadJson("scenes/build", doc); },
        [](const std::string& name) { return Resources::Exists("scenes/" + name + ".json"); },
        [](const std::string& name, Scene& scene) { ObjectSerializer::LoadSceneFile("scenes/" + name, scene); },
    });
    return true;
}();
} // namespace

} // namespace engine
