// Draws the UI's stock pictures into content/UI/Sprites: a rounded panel for nine-slice scaling
// (with its border description), a round knob, a soft round shadow and a check mark. White with
// antialiased alpha, so an image's colour tints them. Usage: uisprites [content folder]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Texture;

namespace {
// Coverage of a shape given as a signed distance (negative inside), with 4 x 4 samples per pixel.
Texture Draw(int w, int h, const std::function<float(float, float)>& distance, float soft = 0) {
    Texture t(w, h, Color::clear());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float cover = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float d = distance(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    cover += soft > 0 ? std::clamp(0.5f - d / soft, 0.0f, 1.0f) : (d <= 0 ? 1.0f : 0.0f);
                }
            t.SetPixel(x, y, Color(1, 1, 1, cover / 16));
        }
    return t;
}

float RoundedBox(float px, float py, float w, float h, float r) {
    const float qx = std::fabs(px - w / 2) - (w / 2 - r), qy = std::fabs(py - h / 2) - (h / 2 - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

bool Save(const Texture& t, const fs::path& file) {
    if (!t.SavePNG(file)) return false;
    std::printf("wrote %s\n", file.string().c_str());
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const fs::path content = argc > 1 ? fs::path(argv[1]) : engine::Paths::ContentPath();
    const fs::path dir = content / "UI" / "Sprites";
    fs::create_directories(dir);
    bool ok = true;
    // 32 x 32 panel with 8-pixel corners; 10-pixel borders keep the corners whole when sliced.
    ok &= Save(Draw(32, 32, [](float x, float y) { return RoundedBox(x, y, 32, 32, 8); }), dir / "Panel.png");
    std::ofstream(dir / "Panel.sprite.json") << "{\"texture\": \"UI/Sprites/Panel\", \"border\": [10, 10, 10, 10]}\n";
    ok &= Save(Draw(64, 64, [](float x, float y) { return std::hypot(x - 32, y - 32) - 31; }), dir / "Knob.png");
    ok &= Save(Draw(64, 64, [](float x, float y) { return std::hypot(x - 32, y - 32) - 20; }, 24), dir / "Glow.png");
    ok &= Save(Draw(32, 32, [](float x, float y) {
                   return std::min(Segment(x, y, 6, 17, 13, 24), Segment(x, y, 13, 24, 26, 9)) - 3;
               }),
               dir / "Check.png");
    return ok ? 0 : 1;
}
