/*
 * Stores the property values set on one material and resolves a read in two steps: first the value
 * set here, then the shader's default. The setters go through Slot, which finds or appends the
 * entry and raises the version, so a change shows by comparing numbers. Keywords are kept as
 * sorted ids, and the shader maps them to the bits of a variant mask. The JSON loader fills a
 * material through the same public setters and is registered with Resources during static
 * initialisation.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::shared_ptr<Shader> OrFallback(std::shared_ptr<Shader> s) {
    if (s) return s;
    Log::Error("Material without a shader; using \"Crumple/Lit\"");
    return Shader::Find("Crumple/Lit");
}

// Needs at least n entries and ignores extras, so a colour with four numbers also passes the test
// for three.
bool ReadNumbers(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) < n) return false;
    for (int i = 0; i < n; ++i)
        if (!detail::ReadFloat(j[i], out[i])) return false;
    return true;
}

// Material files: {"shader": "Crumple/Lit", "properties": {"_Color": "#FF0000", "_Glossiness": 0.6,
// "_MainTex": "Textures/Grid"}, "keywords": ["_EMISSION"], "renderQueue": 2000}.
std::shared_ptr<Asset> LoadMaterialFile(const std::string& path, const std::filesystem::path& file) {
    std::ifstream in(file);
    nlohmann::json j;
    try {
        // A file that failed to open reads as empty input, which the parser also reports by
        // throwing, so both cases end in the log and a null result.
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Material \"", path, "\": ", e.what());
        return nullptr;
    }
    if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) {
        Log::Error("Material \"", path, "\" names no shader");
        return nullptr;
    }
    auto shader = Shader::Find(j["shader"].get<std::string>());
    if (!shader) return nullptr;
    auto m = std::make_shared<Material>(shader);
    m->SetPath(path);
    if (auto it = j.find("properties"); it != j.end() && it->is_object()) {
        for (const auto& [name, value] : it->items()) {
            // An unknown property is skipped with a warning and the rest still load. The type the
            // shader declares, not the JSON, decides how a value is read.
            const ShaderProperty* p = shader->FindProperty(Shader::PropertyToID(name));
            if (!p) {
                Log::Warning("Material \"", path, "\": shader \"", shader->name(), "\" has no property \"", name, "\"");
                continue;
            }
            // Declared inside the loop so that alpha starts at 1 for each property: [1, 0.5, 0]
            // becomes (1, 0.5, 0, 1), while a fourth number replaces the 1.
            float f[4] = {0, 0, 0, 1};
            switch (p->type) {
            case ShaderPropertyType::Float:
            case ShaderPropertyType::Int:
                if (float number = 0; detail::ReadFloat(value, number)) m->SetFloat(p->id, number);
                else if (value.is_boolean()) m->SetFloat(p->id, value.get<bool>() ? 1.f : 0.f);
                else Log::Error("Material \"", path, "\": \"", name, "\" needs a number");
                break;
            case ShaderPropertyType::Color: {
                Color c;
                if (value.is_string() && Color::FromHex(value.get<std::string>(), c)) m->SetColor(p->id, c);
                else if (ReadNumbers(value, f, 3)) {
                    if (value.size() >= 4) ReadNumbers(value, f, 4);
                    m->SetColor(p->id, Color(f[0], f[1], f[2], f[3]));
                } else Log::Error("Material \"", path, "\": \"", name, "\" needs a colour");
                break;
            }
            case ShaderPropertyType::Vector:
                if (ReadNumbers(value, f, 4)) m->SetVector(p->id, Vector4(f[0], f[1], f[2], f[3]));
                else Log::Error("Material \"", path, "\": \"", name, "\" needs [x, y, z, w]");
                break;
            case ShaderPropertyType::Texture:
                if (value.is_string()) {
                    // When the load yields nothing the property stays unset, so GetTexture answers
                    // with the shader's default. A JSON null does the same without a log line.
                    if (auto t = Resources::Load<Texture>(value.get<std::string>())) m->SetTexture(p->id, t);
                } else if (!value.is_null()) Log::Error("Material \"", path, "\": \"", name, "\" needs a texture path");
                break;
            }
        }
    }
    if (auto it = j.find("keywords"); it != j.end() && it->is_array())
        for (const auto& k : *it)
            if (k.is_string()) m->EnableKeyword(k.get<std::string>());
    if (auto it = j.find("renderQueue"); it != j.end() && it->is_number_integer())
        if (int q = 0; detail::ReadWhole(*it, q)) m->SetRenderQueue(q);
    return m;
}

[[maybe_unused]] const bool g_loader = [] {
    Resources::RegisterLoader<Material>({".json"}, LoadMaterialFile);
    return true;
}();
} // namespace

int Material::ColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

int Material::MainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(OrFallback(std::move(shader))) {
    if (shader_) SetName(shader_->name());
}

Material::Material(const std::string& shaderName) : Material(Shader::Find(shaderName)) {}

// The Asset base is built afresh instead of copied, so only the name is carried over from it, and
// version_ starts again at 1.
Material::Material(const Material& other)
    : Asset(), shader_(other.shader_), values_(other.values_), keywords_(other.keywords_), renderQueue_(other.renderQueue_) {
    SetName(other.name());
}

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    SetName(other.name());
    shader_ = other.shader_;
    values_ = other.values_;
    keywords_ = other.keywords_;
    renderQueue_ = other.renderQueue_;
    // The version moves on from this material's own number instead of taking the other's, so a
    // holder of the old number sees a change even if both were equal.
    ++version_;
    return *this;
}

std::shared_ptr<Material> Material::Instantiate(const Material& original) {
    auto m = std::make_shared<Material>(original);
    m->SetName(original.name() + " (Instance)");
    return m;
}

// Values the new shader does not declare stay stored and still answer the getters.
void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    shader_ = std::move(shader);
    ++version_;
}

Material::Value* Material::Find(int id) {
    for (auto& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

const Material::Value* Material::Find(int id) const {
    for (const auto& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

// Counts as a write even if the caller stores an equal value. The reference is good only until the
// next append, which may reallocate, so callers assign through it at once. On an existing entry
// only the type changes here; the caller overwrites either v or texture, and the other keeps its
// content.
Material::Value& Material::Slot(int id, ShaderPropertyType type) {
    ++version_;
    if (Value* v = Find(id)) {
        v->type = type;
        return *v;
    }
    values_.push_back(Value{id, type, {}, nullptr});
    return values_.back();
}

void Material::SetFloat(int id, float v) {
    if (!std::isfinite(v)) {
        Log::Warning("Material \"", name(), "\": ", Shader::IDToName(id), " set to a non-finite value; using 0");
        v = 0;
    }
    Slot(id, ShaderPropertyType::Float).v = Vector4(v, 0, 0, 0);
}

float Material::GetFloat(int id) const {
    if (const Value* v = Find(id)) return v->v.x;
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(id)) return p->defaultValue.x;
    return 0;
}

// Rounds instead of truncating, so a stored 2.9999 reads as 3.
int Material::GetInt(int id) const { return static_cast<int>(std::lround(GetFloat(id))); }

void Material::SetColor(int id, const Color& c) { Slot(id, ShaderPropertyType::Color).v = c.ToVector4(); }

Color Material::GetColor(int id) const {
    if (const Value* v = Find(id)) return Color::FromVector4(v->v);
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(id)) return Color::FromVector4(p->defaultValue);
    return Color::clear();
}

void Material::SetVector(int id, const Vector4& v) { Slot(id, ShaderPropertyType::Vector).v = v; }

Vector4 Material::GetVector(int id) const {
    if (const Value* v = Find(id)) return v->v;
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(id)) return p->defaultValue;
    return Vector4::zero();
}

void Material::SetTexture(int id, std::shared_ptr<Texture> t) { Slot(id, ShaderPropertyType::Texture).texture = std::move(t); }

// An entry holding a null texture counts as unset, so SetTexture with null brings the shader's
// default back. Any default name other than "black" or "normal" gives white.
std::shared_ptr<Texture> Material::GetTexture(int id) const {
    if (const Value* v = Find(id); v && v->texture) return v->texture;
    if (shader_)
        if (const ShaderProperty* p = shader_->FindProperty(id); p && p->type == ShaderPropertyType::Texture) {
            if (p->defaultTexture == "black") return Texture::black();
            if (p->defaultTexture == "normal") return Texture::flatNormal();
            return Texture::white();
        }
    return nullptr;
}

bool Material::HasProperty(int id) const { return shader_ && shader_->HasProperty(id); }

// Inserts at the lower bound to keep the ids sorted and unique, which the binary searches rely on:
// enabling id 5 in {3, 9} gives {3, 5, 9}. Enabling a keyword twice leaves the version alone.
void Material::EnableKeyword(const std::string& keyword) {
    const int id = Shader::PropertyToID(keyword);
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), id);
    if (it != keywords_.end() && *it == id) return;
    keywords_.insert(it, id);
    ++version_;
}

void Material::DisableKeyword(const std::string& keyword) {
    const int id = Shader::PropertyToID(keyword);
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), id);
    if (it == keywords_.end() || *it != id) return;
    keywords_.erase(it);
    ++version_;
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), Shader::PropertyToID(keyword));
}

std::vector<std::string> Material::shaderKeywords() const {
    std::vector<std::string> out;
    for (int id : keywords_) out.push_back(Shader::IDToName(id));
    // The ids are in numeric order, which need not be the order of the names, so the names are
    // sorted again.
    std::sort(out.begin(), out.end());
    return out;
}

// A keyword the shader has no bit for is left out; keywords on bits 0 and 2 give 1 | 4 = 5.
std::uint32_t Material::variantMask() const {
    if (!shader_) return 0;
    std::uint32_t mask = 0;
    for (int id : keywords_) {
        const int bit = shader_->KeywordBit(id);
        if (bit >= 0) mask |= 1u << bit;
    }
    return mask;
}

// The render queue stays as well, and the values held here before are replaced, not merged.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    values_ = other.values_;
    keywords_ = other.keywords_;
    ++version_;
}

} // namespace engine
