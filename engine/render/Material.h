#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// A shader with values for its named properties (floats, ints, colours, vectors, textures) and a
// set of enabled keywords. Properties a material never set read as the shader's defaults.
// Copying a material (copy constructor or Instantiate) gives an independent material: changing
// the copy never shows on the original. Needs no graphics context.
class Material : public Asset {
public:
    // A material of the shader; a null shader falls back to "Crumple/Lit" (logged).
    explicit Material(std::shared_ptr<Shader> shader);
    // A material of a registered shader by name (see Shader::Find).
    explicit Material(const std::string& shaderName);
    Material(const Material& other);
    Material& operator=(const Material& other);
    ~Material() override = default;

    // An independent copy named "<name> (Instance)".
    static std::shared_ptr<Material> Instantiate(const Material& original);

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Changes the shader, keeping the values set so far (ignored when null).
    void SetShader(std::shared_ptr<Shader> shader);

    // --- Properties, by name or by Shader::PropertyToID ---
    void SetFloat(const std::string& name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetFloat(int id, float v);
    float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const;
    // Integer properties are stored as floats, as the shaders read them.
    void SetInt(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
    void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
    int GetInt(const std::string& name) const { return GetInt(Shader::PropertyToID(name)); }
    int GetInt(int id) const;
    // Colours are sRGB as authored (the renderer converts to linear).
    void SetColor(const std::string& name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
    void SetColor(int id, const Color& c);
    Color GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const;
    void SetVector(const std::string& name, const Vector4& v) { SetVector(Shader::PropertyToID(name), v); }
    void SetVector(int id, const Vector4& v);
    Vector4 GetVector(const std::string& name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
    void SetTexture(int id, std::shared_ptr<Texture> t);
    // The texture set for the property, else the shader default (white/black/normal), else null.
    std::shared_ptr<Texture> GetTexture(const std::string& name) const { return GetTexture(Shader::PropertyToID(name)); }
    std::shared_ptr<Texture> GetTexture(int id) const;
    // Whether the shader has the property (what a material can meaningfully set).
    bool HasProperty(const std::string& name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor(ColorId()); }
    void SetColor(const Color& c) { SetColor(ColorId(), c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MainTexId(), std::move(t)); }

    // --- Keywords ---
    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    void SetKeyword(const std::string& keyword, bool on) { on ? EnableKeyword(keyword) : DisableKeyword(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const;
    // Enabled keywords, sorted by name.
    std::vector<std::string> shaderKeywords() const;
    // Bits of the enabled keywords the shader has variants for (see Shader::KeywordBit).
    std::uint32_t variantMask() const;

    // Draw order; -1 (default) takes the shader's queue.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (shader_ ? shader_->renderQueue() : 2000); }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    // Copies every property value and keyword of another material (shader unchanged).
    void CopyPropertiesFromMaterial(const Material& other);

    // A value a material holds for one property.
    struct Value {
        int id = -1;
        ShaderPropertyType type = ShaderPropertyType::Float;
        Vector4 v{};
        std::shared_ptr<Texture> texture;
    };
    // The values set on this material (not the defaults), in the order first set.
    const std::vector<Value>& values() const { return values_; }

    // Bumped on every change.
    std::uint64_t version() const { return version_; }

    static int ColorId();
    static int MainTexId();

private:
    Value* Find(int id);
    const Value* Find(int id) const;
    Value& Slot(int id, ShaderPropertyType type);

    std::shared_ptr<Shader> shader_;
    std::vector<Value> values_;
    std::vector<int> keywords_;  // enabled keyword ids, sorted
    int renderQueue_ = -1;
    std::uint64_t version_ = 1;
};

} // namespace engine
