#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vector4.h"

namespace engine {

enum class ShaderPropertyType { Float, Int, Color, Vector, Texture };

// How a shader's output meets what is already drawn.
enum class BlendMode { Opaque, AlphaBlend, Additive };
enum class CullMode { Back, Front, Off };

// One named input of a shader, with the value a material has until it sets its own.
// Colours are sRGB as authored; textures default to "white", "black" or "normal".
struct ShaderProperty {
    std::string name;
    int id = -1;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 defaultValue{};
    std::string defaultTexture = "white";
};

// A shader program description: its named properties (what materials may set), the keywords that
// select compiled variants, how it blends, and its GLSL 3.30 source (one text; the backend adds
// `#define VERTEX` or `#define FRAGMENT` and one `#define` per enabled keyword). Compiled by the
// renderer on first draw; describing and querying a shader needs no graphics context.
class Shader : public Asset {
public:
    struct Description {
        std::string name;
        std::vector<ShaderProperty> properties;
        std::vector<std::string> keywords;
        BlendMode blend = BlendMode::Opaque;
        CullMode cull = CullMode::Back;
        bool zWrite = true;
        bool castsShadows = true;
        bool receivesShadows = true;
        bool lit = true;
        int renderQueue = 2000;  // 2000 opaque, 3000 transparent; lower draws first
        std::string source;
    };

    explicit Shader(Description d);

    // A registered shader by name ("Crumple/Lit"), or nullptr with an error logged.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // Makes a shader findable by its name (replaces one of the same name).
    static void Register(std::shared_ptr<Shader> shader);
    // Names of all registered shaders, sorted.
    static std::vector<std::string> RegisteredNames();

    // Stable id of a property or keyword name, the same for every shader and material.
    static int PropertyToID(const std::string& name);
    // Name of an id from PropertyToID ("" for an unknown id).
    static const std::string& IDToName(int id);

    const std::vector<ShaderProperty>& properties() const { return d_.properties; }
    const ShaderProperty* FindProperty(int id) const;
    bool HasProperty(int id) const { return FindProperty(id) != nullptr; }
    bool HasProperty(const std::string& name) const { return HasProperty(PropertyToID(name)); }
    // Keywords that select variants, in variant-bit order (at most 32).
    const std::vector<std::string>& keywords() const { return d_.keywords; }
    const std::vector<int>& keywordIds() const { return keywordIds_; }
    // Bit of a keyword in the variant mask, or -1 when this shader has no variant for it.
    int KeywordBit(int keywordId) const;

    BlendMode blend() const { return d_.blend; }
    CullMode cull() const { return d_.cull; }
    bool zWrite() const { return d_.zWrite; }
    bool castsShadows() const { return d_.castsShadows; }
    bool receivesShadows() const { return d_.receivesShadows; }
    bool lit() const { return d_.lit; }
    int renderQueue() const { return d_.renderQueue; }
    const std::string& source() const { return d_.source; }

    // Process-wide unique number (backend program caches key on it).
    std::uint64_t serial() const { return serial_; }

private:
    Description d_;
    std::vector<int> keywordIds_;
    std::uint64_t serial_;
};

} // namespace engine
