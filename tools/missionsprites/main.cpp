// Draws the pictures of missions and unlocks into content/UI: the three medals (bronze, silver,
// gold, with one to three stars) under UI/Medals, one picture per shipped mission under
// UI/Missions and a side view of each catalogue car under UI/Cars.
// Usage: missionsprites [content folder]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Texture;

namespace {
constexpr float kPi = 3.14159265f;

// A shape as a signed distance (negative inside) painted in one colour.
struct Layer {
    std::function<float(float, float)> distance;
    Color color;
};

// Paints the layers in order over a clear picture, 4 x 4 samples per pixel.
Texture Paint(int size, const std::vector<Layer>& layers) {
    Texture t(size, size, Color::clear());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Premultiplied "over" blending, then back to straight colour.
            float r = 0, g = 0, b = 0, alpha = 0;
            for (const Layer& l : layers) {
                float cover = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        cover += l.distance(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) <= 0 ? 1.0f : 0.0f;
                const float a = cover / 16 * l.color.a;
                r = r * (1 - a) + l.color.r * a;
                g = g * (1 - a) + l.color.g * a;
                b = b * (1 - a) + l.color.b * a;
                alpha = alpha * (1 - a) + a;
            }
            const Color out = alpha > 0 ? Color(r / alpha, g / alpha, b / alpha, alpha) : Color::clear();
            t.SetPixel(x, y, out);
        }
    return t;
}

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float Box(float x, float y, float cx, float cy, float hw, float hh) {
    const float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}

// A five-pointed star: inside when the point lies within the polygon of its ten corners.
float Star(float x, float y, float cx, float cy, float r) {
    const float px = x - cx, py = y - cy;
    const float angle = std::atan2(px, -py);  // 0 at the top point
    const float sector = 2 * kPi / 10;
    float a = std::fmod(angle + 2 * kPi, 2 * sector);
    if (a > sector) a = 2 * sector - a;
    // Radius of the star's edge at this angle, between the outer and the inner corner.
    const float inner = r * 0.45f;
    const float ox = 0, oy = r, ix = inner * std::sin(sector), iy = inner * std::cos(sector);
    const float dx = std::sin(a), dy = std::cos(a);
    // Ray from the centre along (dx, dy) meets the edge from (ox, oy) to (ix, iy).
    const float ex = ix - ox, ey = iy - oy;
    const float t = (ox * ey - oy * ex) / (dx * ey - dy * ex);
    return std::hypot(px, py) - t;
}

bool Save(const Texture& t, const fs::path& file) {
    fs::create_directories(file.parent_path());
    if (!t.SavePNG(file)) {
        std::fprintf(stderr, "missionsprites: cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("wrote %s\n", file.string().c_str());
    return true;
}

Texture Medal(const Color& metal, const Color& rim, int stars) {
    std::vector<Layer> layers = {
        {[](float x, float y) { return Circle(x, y, 64, 64, 60); }, rim},
        {[](float x, float y) { return Circle(x, y, 64, 64, 52); }, metal},
    };
    const float r = stars == 1 ? 30.0f : stars == 2 ? 21.0f : 18.0f;
    for (int i = 0; i < stars; ++i) {
        const float cx = stars == 1 ? 64.0f : stars == 2 ? 44.0f + 40 * i : 30.0f + 34 * i;
        const float cy = stars == 3 && i == 1 ? 56.0f : 66.0f;
        layers.push_back({[=](float x, float y) { return Star(x, y, cx, cy, r); }, Color(1, 1, 1, 0.95f)});
    }
    return Paint(128, layers);
}
} // namespace

int main(int argc, char** argv) {
    const fs::path content = argc > 1 ? fs::path(argv[1]) : engine::Paths::ContentPath();
    bool ok = true;
    ok &= Save(Medal(Color(0.80f, 0.50f, 0.25f, 1), Color(0.55f, 0.32f, 0.15f, 1), 1), content / "UI/Medals/Bronze.png");
    ok &= Save(Medal(Color(0.78f, 0.80f, 0.84f, 1), Color(0.52f, 0.55f, 0.60f, 1), 2), content / "UI/Medals/Silver.png");
    ok &= Save(Medal(Color(0.96f, 0.76f, 0.25f, 1), Color(0.72f, 0.52f, 0.10f, 1), 3), content / "UI/Medals/Gold.png");

    const Color sky(0.36f, 0.55f, 0.80f, 1), ground(0.35f, 0.37f, 0.40f, 1);
    auto frame = [&](std::vector<Layer> art) {
        std::vector<Layer> layers = {{[](float x, float y) { return Box(x, y, 64, 64, 62, 62); }, sky},
                                     {[](float x, float y) { return Box(x, y, 64, 108, 62, 18); }, ground}};
        layers.insert(layers.end(), art.begin(), art.end());
        return Paint(128, layers);
    };
    // A brick wall with a car rushing at it.
    std::vector<Layer> wall;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            const float cx = 78 + col * 15 + (row % 2 ? 7 : 0), cy = 83 - row * 11;
            wall.push_back({[=](float x, float y) { return Box(x, y, cx, cy, 6.5f, 4.5f); }, Color(0.71f, 0.32f, 0.23f, 1)});
        }
    wall.push_back({[](float x, float y) { return Box(x, y, 34, 82, 20, 7); }, Color(0.85f, 0.3f, 0.2f, 1)});
    wall.push_back({[](float x, float y) { return Box(x, y, 30, 72, 11, 5); }, Color(0.85f, 0.3f, 0.2f, 1)});
    for (float wx : {22.0f, 46.0f}) wall.push_back({[=](float x, float y) { return Circle(x, y, wx, 90, 5); }, Color(0.1f, 0.1f, 0.1f, 1)});
    ok &= Save(frame(wall), content / "UI/Missions/WallOfBricks.png");
    // A ramp and the car high above the gap.
    std::vector<Layer> jump = {
        {[](float x, float y) { return std::max(Box(x, y, 30, 80, 22, 10), (90 - (x - 8) * 0.45f) - y); }, Color(0.88f, 0.65f, 0.15f, 1)},
        {[](float x, float y) { return Box(x, y, 80, 44, 18, 6); }, Color(0.2f, 0.45f, 0.85f, 1)},
        {[](float x, float y) { return Box(x, y, 77, 35, 9, 4); }, Color(0.2f, 0.45f, 0.85f, 1)},
        {[](float x, float y) { return Circle(x, y, 69, 52, 4.5f); }, Color(0.1f, 0.1f, 0.1f, 1)},
        {[](float x, float y) { return Circle(x, y, 91, 52, 4.5f); }, Color(0.1f, 0.1f, 0.1f, 1)},
    };
    ok &= Save(frame(jump), content / "UI/Missions/LongJump.png");
    // Three gates with a star each.
    std::vector<Layer> hunt;
    for (int i = 0; i < 3; ++i) {
        const float cx = 24 + i * 40;
        hunt.push_back({[=](float x, float y) { return std::min(Box(x, y, cx - 12, 70, 2, 20), Box(x, y, cx + 12, 70, 2, 20)); }, Color(0.95f, 0.76f, 0.3f, 1)});
        hunt.push_back({[=](float x, float y) { return Box(x, y, cx, 50, 14, 2.5f); }, Color(0.95f, 0.76f, 0.3f, 1)});
        hunt.push_back({[=](float x, float y) { return Star(x, y, cx, 32, 11); }, Color(1, 0.95f, 0.5f, 1)});
    }
    ok &= Save(frame(hunt), content / "UI/Missions/StarHunt.png");
    // Side views of the catalogue cars: body, cabin and wheels, each car in its own colour.
    struct CarArt {
        const char* name;
        Color paint;
        float bodyLength, bodyHeight, cabinLength, cabinHeight, cabinShift;
    };
    const CarArt cars[] = {{"Hatch", Color(0.85f, 0.25f, 0.2f, 1), 40, 11, 26, 11, -6},
                           {"Sedan", Color(0.25f, 0.45f, 0.85f, 1), 50, 10, 26, 10, 0},
                           {"Pickup", Color(0.3f, 0.6f, 0.3f, 1), 52, 12, 18, 12, 14},
                           {"Coupe", Color(0.95f, 0.7f, 0.15f, 1), 50, 8, 24, 8, -4}};
    for (const CarArt& c : cars) {
        const float road = 88, wheelR = 9;
        const float bodyY = road - wheelR - c.bodyHeight / 2 + 3, cabinY = bodyY - c.bodyHeight / 2 - c.cabinHeight / 2 + 1;
        std::vector<Layer> car = {
            {[=](float x, float y) { return Box(x, y, 64, bodyY, c.bodyLength, c.bodyHeight / 2) - 3; }, c.paint},
            {[=](float x, float y) { return Box(x, y, 64 - c.cabinShift, cabinY, c.cabinLength / 2, c.cabinHeight / 2) - 3; }, c.paint},
            {[=](float x, float y) { return Box(x, y, 64 - c.cabinShift, cabinY + 1, c.cabinLength / 2 - 4, c.cabinHeight / 2 - 3); },
             Color(0.75f, 0.88f, 0.95f, 1)},
        };
        for (float side : {-1.0f, 1.0f}) {
            const float wx = 64 + side * (c.bodyLength - 14);
            car.push_back({[=](float x, float y) { return Circle(x, y, wx, road - wheelR, wheelR); }, Color(0.12f, 0.12f, 0.12f, 1)});
            car.push_back({[=](float x, float y) { return Circle(x, y, wx, road - wheelR, 4); }, Color(0.7f, 0.7f, 0.72f, 1)});
        }
        ok &= Save(Paint(128, car), content / "UI/Cars" / (std::string(c.name) + ".png"));
    }
    return ok ? 0 : 1;
}
