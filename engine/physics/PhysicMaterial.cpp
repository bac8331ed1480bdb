/*
 * Combines the surface values of two materials, and registers the loader that turns a .json file
 * into a PhysicMaterial. Initialising g_loader does the registering; its value means nothing.
 * Malformed JSON gives null, while bad fields only log a warning and still give a material.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    // The enum's order is the ranking, so reordering it changes results: Average against Multiply
    // picks Multiply, and 0.5 with 0.4 gives 0.2.
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Average: return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return 0.5f * (a + b);
}

namespace {
[[maybe_unused]] const bool g_loader = [] {
    Resources::RegisterLoader<PhysicMaterial>({".json"}, [](const std::string& path, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        std::ifstream in(file);
        std::stringstream text;
        // A file that can't be opened leaves the text empty, which fails to parse and returns null
        // below.
        text << in.rdbuf();
        nlohmann::json doc;
        try {
            doc = nlohmann::json::parse(text.str());
        } catch (const nlohmann::json::parse_error& e) {
            Log::Error(file.string(), ": malformed JSON: ", e.what());
            return nullptr;
        }
        auto m = std::make_shared<PhysicMaterial>();
        LoadContext ctx(file.string());
        if (!LoadRecord(*m, doc, ctx)) Log::Warning(file.string(), ": physic material kept defaults for bad fields");
        // Clamped after loading, to cover the file's values: bounciness 1.5 becomes 1.
        m->dynamicFriction = std::max(0.f, m->dynamicFriction);
        m->staticFriction = std::max(0.f, m->staticFriction);
        m->bounciness = std::clamp(m->bounciness, 0.f, 1.f);
        (void)path;
        return m;
    });
    return true;
}();
} // namespace

} // namespace engine
