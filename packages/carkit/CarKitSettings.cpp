/*
 * Holds one settings object for the whole program and builds it from JSON on first demand. A
 * loader registered at static initialisation parses the content file into the object; Instance()
 * caches the result, or a default-built object when loading fails, so it returns a valid reference
 * either way.
 */
#include "packages/carkit/CarKitSettings.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/SerializationContext.h"
#include "engine/core/Log.h"

namespace carkit {

namespace {
std::shared_ptr<CarKitSettings>& Loaded() {
    static std::shared_ptr<CarKitSettings> s;
    return s;
}

[[maybe_unused]] const bool g_loader = [] {
    engine::Resources::RegisterLoader<CarKitSettings>(
        {".json"}, [](const std::string& path, const std::filesystem::path&) -> std::shared_ptr<engine::Asset> {
            nlohmann::json doc;
            if (!engine::Resources::ReadJson(path, doc)) return nullptr;
            auto s = std::make_shared<CarKitSettings>();
            // The context is given the path with its extension, while the resource path itself
            // carries none.
            engine::LoadContext ctx(path + ".json");
            engine::LoadRecord(*s, doc, ctx);
            return s;
        });
    return true;
}();
} // namespace

CarKitSettings& CarKitSettings::Instance() {
    auto& s = Loaded();
    if (!s) {
        s = engine::Resources::Load<CarKitSettings>(kResourcePath);
        if (!s) {
            engine::Log::Error("CarKitSettings: no settings at \"", kResourcePath, "\"; the defaults serve");
            s = std::make_shared<CarKitSettings>();
        }
    }
    return *s;
}

// References obtained from Instance() before this call must not be used after it, since this slot
// may be the last owner.
void CarKitSettings::Reload() { Loaded().reset(); }

} // namespace carkit

namespace carkit {

std::shared_ptr<engine::Template> CarKitSettings::GroundParticlesFor(const engine::PhysicMaterial* material) const {
    if (!material) return nullptr;
    // Materials match by address, and the first matching entry wins.
    for (const GroundMaterial& g : groundMaterials)
        if (g.physicMaterial.get() == material) return g.groundParticles;
    return nullptr;
}

} // namespace carkit
