/*
 * Builds stored object trees from JSON or live objects and copies them into scenes. A static
 * initializer registers loaders for three asset types, which share helpers that read files and log
 * failures. A JSON template goes from file text to a parsed document to an object tree, whose root
 * is marked as a prototype before the template is returned. The Instantiate forms pass that root
 * to the SceneObject overloads that copy objects.
 */
#include "engine/assets/Template.h"

#include <nlohmann/json.hpp>

#include "engine/assets/FileReader.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/ObjectSerializer.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SerializationContext.h"

namespace engine {

// Defined here, where SceneObject is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to destroy root_.
Template::Template() = default;
Template::~Template() = default;

std::shared_ptr<Template> Template::FromJson(const nlohmann::json& object, const std::string& file) {
    LoadContext ctx(file);
    auto t = std::make_shared<Template>();
    // A template file is an object, or {"object": {...}} with room for other keys.
    const nlohmann::json& node = object.is_object() && object.contains("object") ? object["object"] : object;
    t->root_ = ObjectSerializer::LoadTree(node, ctx);
    // Without a tree there is no template, so one returned from here has a root.
    if (!t->root_) return nullptr;
    t->root_->MarkPrototype();
    return t;
}

std::shared_ptr<Template> Template::FromObject(const SceneObject& original) {
    auto t = std::make_shared<Template>();
    t->root_ = ObjectCloner::Clone(original);
    t->root_->MarkPrototype();
    return t;
}

namespace {
bool ReadFile(const std::filesystem::path& file, std::string& out) {
    std::string why;
    if (FileReader::Read(file, out, why)) return true;
    Log::Error(file.string(), ": cannot read (", why, ")");
    return false;
}

std::shared_ptr<nlohmann::json> ParseFile(const std::filesystem::path& file) {
    std::string text;
    if (!ReadFile(file, text)) return nullptr;
    try {
        return std::make_shared<nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error& e) {
        Log::Error(file.string(), ": malformed JSON: ", e.what());
        return nullptr;
    }
}

// The engine's own asset types.
[[maybe_unused]] const bool g_loaders = [] {
    // Each registration carries its asset type, so all three can claim ".json": one file can serve
    // as a template, a parsed document or plain text.
    Resources::RegisterLoader<Template>({".json"}, [](const std::string&, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        auto doc = ParseFile(file);
        if (!doc) return nullptr;
        return Template::FromJson(*doc, file.string());
    });
    Resources::RegisterLoader<JsonAsset>({".json"}, [](const std::string&, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        auto doc = ParseFile(file);
        if (!doc) return nullptr;
        auto a = std::make_shared<JsonAsset>();
        a->data = std::move(*doc);
        return a;
    });
    // The text is not parsed, so a malformed ".json" file still loads this way.
    Resources::RegisterLoader<TextAsset>({".txt", ".json", ".csv"}, [](const std::string&, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        auto a = std::make_shared<TextAsset>();
        if (!ReadFile(file, a->text)) return nullptr;
        return a;
    });
    return true;
}();
} // namespace

// Copies of a template (declared with the other Instantiate forms on SceneObject).
SceneObject* SceneObject::Instantiate(const Template& original, Transform* parent) {
    // A default-constructed Template has no root, so this must be checked before the root is
    // dereferenced.
    if (!original.root()) {
        Log::Error("Instantiate: template \"", original.path(), "\" is empty");
        return nullptr;
    }
    return Instantiate(*original.root(), parent);
}

SceneObject* SceneObject::Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                      Transform* parent) {
    if (!original.root()) {
        Log::Error("Instantiate: template \"", original.path(), "\" is empty");
        return nullptr;
    }
    return Instantiate(*original.root(), position, rotation, parent);
}

} // namespace engine
