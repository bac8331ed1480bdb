/*
 * Logs load errors, runs the deferred reference fixups and looks up objects by id or path. Objects
 * must be registered, and the root or scene roots set, before a fixup calls Resolve().
 */
#include "engine/core/SerializationContext.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void LoadContext::Error(const std::string& field, const std::string& message) {
    ++errors_;
    Log::Error(file_, ": ", where.empty() ? std::string() : where, field.empty() ? "" : ".", field, ": ", message);
}

void LoadContext::RunFixups() {
    // Fixups may not add fixups; run them in order once.
    auto list = std::move(fixups_);
    // A moved-from vector need not be empty, so the member is cleared explicitly.
    fixups_.clear();
    for (auto& f : list) f(*this);
}

SceneObject* LoadContext::Resolve(const std::string& idOrPath) const {
    auto it = ids_.find(idOrPath);
    if (it != ids_.end()) return it->second;
    if (!sceneRoots_.empty()) {
        const auto slash = idOrPath.find('/');
        const std::string head = idOrPath.substr(0, slash);
        // Root names may repeat: when "Car/Wheel" is not found under the first "Car", the next
        // "Car" is tried.
        for (SceneObject* r : sceneRoots_) {
            if (r->name != head) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform()->Find(idOrPath.substr(slash + 1))) return t->gameObject();
        }
    }
    if (!root_) return nullptr;
    if (idOrPath.empty() || idOrPath == ".") return root_;
    Transform* t = root_->transform()->Find(idOrPath);
    return t ? t->gameObject() : nullptr;
}

} // namespace engine
