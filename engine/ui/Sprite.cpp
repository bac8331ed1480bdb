/*
 * Turns a rectangle of a texture into a sprite and builds sprites from resource files. A static
 * initialiser registers the loader, which sends names ending in .sprite.json to LoadDescription
 * and wraps other files as whole pictures through FromTexture. Both routes get the picture through
 * Resources and share its ownership. Bad optional fields are logged and loading goes on, while a
 * malformed file or a texture that cannot be loaded gives nullptr.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <fstream>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

// Sizes are raised to at least 1 because uv() divides by them. A pixelsPerUnit that is zero,
// negative or NaN fails the > 0 test and becomes 100.
Sprite::Sprite(std::shared_ptr<Texture> texture, int textureWidth, int textureHeight, const Rect& rect, const Vector4& border,
               float pixelsPerUnit)
    : texture_(std::move(texture)),
      textureWidth_(std::max(1, textureWidth)),
      textureHeight_(std::max(1, textureHeight)),
      rect_(rect),
      border_(border),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100) {}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, const Vector4& border, float pixelsPerUnit) {
    if (!texture) return nullptr;
    // The size must be read before the pointer is moved away below.
    const int w = texture->width(), h = texture->height();
    return std::make_shared<Sprite>(std::move(texture), w, h, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), border,
                                    pixelsPerUnit);
}

namespace {
std::shared_ptr<Asset> LoadDescription(const std::string& path, const std::filesystem::path& file) {
    nlohmann::json j;
    try {
        std::ifstream in(file);
        // A file that could not be opened reads as empty input, which throws here too and ends in
        // the same message.
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        Log::Error(file.string(), ": malformed sprite description: ", e.what());
        return nullptr;
    }
    if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string()) {
        Log::Error(file.string(), ": a sprite needs \"texture\": \"<resource path of a picture>\"");
        return nullptr;
    }
    auto texture = Resources::Load<Texture>(j["texture"].get<std::string>());
    if (!texture) return nullptr;  // Resources said why
    // A missing key returns true and keeps the defaults already in out. Entries are stored as they
    // are read, so a failure part way can leave out changed.
    auto floats = [&](const char* key, int n, float* out) {
        if (!j.contains(key)) return true;
        const auto& a = j[key];
        if (!a.is_array() || static_cast<int>(a.size()) != n) return false;
        for (int i = 0; i < n; ++i)
            if (!detail::ReadFloat(a[i], out[i])) return false;
        return true;
    };
    float rect[4] = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    float border[4] = {0, 0, 0, 0};
    if (!floats("rect", 4, rect)) Log::Error(file.string(), ": \"rect\" must be [x, y, width, height]; the whole picture is used");
    if (!floats("border", 4, border)) {
        Log::Error(file.string(), ": \"border\" must be [left, bottom, right, top]; no border used");
        std::fill(border, border + 4, 0.0f);
    }
    float ppu = 100;
    if (j.contains("pixelsPerUnit")) {
        float v = 0;
        if (detail::ReadFloat(j["pixelsPerUnit"], v) && v > 0) ppu = v;
        else Log::Error(file.string(), ": \"pixelsPerUnit\" must be a positive number; 100 used");
    }
    // A rectangle outside the picture is cut to it.
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // The edges are clamped, not the size: [100, 0, 60, 32] on a 128 x 128 picture has its right
    // edge cut from 160 to 128, leaving a width of 28.
    Rect r = Rect::MinMaxRect(std::clamp(rect[0], 0.0f, tw), std::clamp(rect[1], 0.0f, th), std::clamp(rect[0] + rect[2], 0.0f, tw),
                              std::clamp(rect[1] + rect[3], 0.0f, th));
    if (r.width <= 0 || r.height <= 0) {
        Log::Error(file.string(), ": the sprite rectangle lies outside its ", texture->width(), " x ", texture->height(),
                   " picture; the whole picture is used");
        r = Rect(0, 0, tw, th);
    }
    (void)path;
    return std::make_shared<Sprite>(texture, texture->width(), texture->height(), r, Vector4{border[0], border[1], border[2], border[3]}, ppu);
}
} // namespace

void Sprite::RegisterLoader() {
    Resources::RegisterLoader<Sprite>({".sprite.json", ".png"}, [](const std::string& path, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        const std::string f = file.filename().string();
        // The suffix has 12 characters, and something must stand before it.
        if (f.size() > 12 && f.compare(f.size() - 12, 12, ".sprite.json") == 0) return LoadDescription(path, file);
        return FromTexture(Resources::Load<Texture>(path));
    });
}

namespace {
[[maybe_unused]] const bool kLoaderRegistered = (Sprite::RegisterLoader(), true);
}

// For example, the rect (32, 0, 64, 64) in a 128 x 64 texture gives (0.25, 0, 0.5, 1).
Rect Sprite::uv() const {
    const float w = static_cast<float>(textureWidth_), h = static_cast<float>(textureHeight_);
    return Rect(rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h);
}

} // namespace engine
