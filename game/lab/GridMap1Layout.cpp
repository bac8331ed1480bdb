// The test ground: a flat 400 m square with a grid, ramps and jumps, walls and pillars, a crate
// stack and containers, a banked curve, a car park with parked cars, lamps and a sky.
#include <cmath>
#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "game/lab/MapScene.h"

using engine::Vector2;
using engine::Vector3;
using nlohmann::json;

namespace {

constexpr float kHalf = 200;       // m, half the side of the ground
constexpr float kGridTile = 20;    // m covered by one grid texture tile
constexpr float kPi = 3.14159265f;

// One grid tile: a line every 4 m, a bright one every 20 m.
std::shared_ptr<engine::Texture> GridTexture() {
    constexpr int kSize = 320;  // 16 px per metre
    auto t = std::make_shared<engine::Texture>(kSize, kSize, engine::Color(0.29f, 0.31f, 0.34f, 1));
    const engine::Color minor(0.42f, 0.44f, 0.48f, 1), major(0.80f, 0.82f, 0.85f, 1);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int mx = x % 64, my = y % 64;
            const bool isMajor = x < 3 || x >= kSize - 3 || y < 3 || y >= kSize - 3;
            const bool isMinor = mx < 2 || my < 2;
            if (isMajor) t->SetPixel(x, y, major);
            else if (isMinor) t->SetPixel(x, y, minor);
        }
    return t;
}

MapMesh GroundMesh() {
    MapMesh m;
    constexpr int kCells = 8;
    const float step = 2 * kHalf / kCells;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float x = -kHalf + i * step, z = -kHalf + j * step;
            m.AddVertex({x, 0, z}, {x / kGridTile, z / kGridTile});
        }
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const int a = j * (kCells + 1) + i;
            m.AddQuadFacing(a, a + 1, a + kCells + 2, a + kCells + 1, Vector3::up());
        }
    m.normals.assign(m.vertices.size(), Vector3::up());
    return m;
}

// A ramp rising along +x from height 0 at x = 0 to `height` at x = `length`, `width` across.
MapMesh Wedge(float length, float height, float width) {
    MapMesh m;
    const float w = width * 0.5f;
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 front) {
        const int ia = m.AddVertex(a), ib = m.AddVertex(b), ic = m.AddVertex(c), id = m.AddVertex(d);
        m.AddQuadFacing(ia, ib, ic, id, front);
    };
    const Vector3 slope = Vector3(-height, length, 0).normalized();
    quad({0, 0, -w}, {0, 0, w}, {length, height, w}, {length, height, -w}, slope);
    quad({length, 0, -w}, {length, height, -w}, {length, height, w}, {length, 0, w}, {1, 0, 0});
    for (float side : {-1.0f, 1.0f}) {
        const int a = m.AddVertex({0, 0, side * w}), b = m.AddVertex({length, 0, side * w}), c = m.AddVertex({length, height, side * w});
        const Vector3 n = Vector3::Cross(m.vertices[static_cast<std::size_t>(b)] - m.vertices[static_cast<std::size_t>(a)],
                                         m.vertices[static_cast<std::size_t>(c)] - m.vertices[static_cast<std::size_t>(a)]);
        if (n.z * side > 0) m.AddTriangle(a, b, c);
        else m.AddTriangle(a, c, b);
    }
    return m;
}

// A half-circle curve around the origin from angle 0 (+x) over +z to 180 degrees, banked up
// toward its outer edge, easing in and out of the bank over its first and last 25 degrees.
// Submesh 0: road, 1: the kerb strip along the top, 2: the outer wall.
MapMesh BankedCurve(float innerRadius, float outerRadius, float bankDegrees) {
    MapMesh m;
    constexpr int kRings = 36, kStrips = 5;
    const float rise = std::tan(bankDegrees * kPi / 180) * (outerRadius - innerRadius);
    auto ease = [](float deg) {
        const float t = std::fmin(std::fmin(deg, 180 - deg) / 25.0f, 1.0f);
        return t * t * (3 - 2 * t);
    };
    auto point = [&](int ring, float r01) {
        const float deg = 180.0f * ring / kRings, a = deg * kPi / 180;
        const float r = innerRadius + (outerRadius - innerRadius) * r01;
        return Vector3(r * std::cos(a), rise * r01 * ease(deg) + 0.02f, r * std::sin(a));
    };
    for (int i = 0; i <= kRings; ++i)
        for (int j = 0; j <= kStrips; ++j) m.AddVertex(point(i, static_cast<float>(j) / kStrips));
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kStrips; ++j) {
            const int a = i * (kStrips + 1) + j;
            m.AddQuadFacing(a, a + kStrips + 1, a + kStrips + 2, a + 1, Vector3::up(), j == kStrips - 1 ? 1 : 0);
        }
    for (int i = 0; i < kRings; ++i) {
        const Vector3 top0 = point(i, 1), top1 = point(i + 1, 1);
        const int a = m.AddVertex(top0), b = m.AddVertex({top0.x, -0.2f, top0.z}), c = m.AddVertex({top1.x, -0.2f, top1.z}),
                  d = m.AddVertex(top1);
        m.AddQuadFacing(a, b, c, d, Vector3(top0.x, 0, top0.z), 2);
    }
    return m;
}

// White parking bay lines, painted on the ground.
MapMesh ParkingLines(const Vector3& start, int bays, float bayWidth, float bayLength) {
    MapMesh m;
    for (int i = 0; i <= bays; ++i) m.AddBox(start + Vector3(i * bayWidth, 0.01f, bayLength * 0.5f), {0.15f, 0.02f, bayLength});
    m.AddBox(start + Vector3(bays * bayWidth * 0.5f, 0.01f, 0), {bays * bayWidth + 0.15f, 0.02f, 0.15f});
    return m;
}

} // namespace

void BuildGridMap1(MapScene& map) {
    const std::string concrete = map.Material("Concrete", "#9A9893", 0.15f);
    const std::string rampPaint = map.Material("RampYellow", "#E0B12E", 0.3f);
    const std::string rampSide = map.Material("RampGrey", "#5E6166", 0.2f);
    const std::string crate = map.Material("Crate", "#A8743E", 0.15f);
    const std::string containerRed = map.Material("ContainerRed", "#A8372C", 0.35f);
    const std::string containerBlue = map.Material("ContainerBlue", "#2F5F95", 0.35f);
    const std::string asphalt = map.Material("Asphalt", "#3A3B3E", 0.25f);
    const std::string kerb = map.Material("Kerb", "#C9453A", 0.3f);
    const std::string paint = map.Material("LinePaint", "#E8E8E2", 0.3f);
    const std::string metal = map.Material("PoleMetal", "#6F747A", 0.6f);
    const std::string grid = map.Material("Grid", "#FFFFFF", 0.1f, map.Texture("Grid", GridTexture()));

    json world = json::array();

    // Ground: the drawn grid and one box under it.
    {
        json comps = map.Renderer(map.Mesh("Ground", GroundMesh()), {grid}, false);
        comps.push_back({{"type", "BoxCollider"}, {"center", {0, -1, 0}}, {"size", {2 * kHalf, 2, 2 * kHalf}}});
        map.stats.boxColliders += 1;
        world.push_back(MapScene::Object("Ground", Vector3::zero(), {}, comps));
    }

    // Ramps and jumps, west, in three lanes driving east (+x) from the "Ramps" spawn point.
    {
        json ramps = json::array();
        // Lane 1 (z = 45): a 1 m table: up, across, down.
        ramps.push_back(map.MeshPiece("Ramp1Up", {-100, 0, 45}, Wedge(8, 1, 6), {rampPaint}, true));
        ramps.push_back(map.Box("Ramp1Table", {-86, 0.5f, 45}, {12, 1, 6}, rampSide));
        ramps.push_back(map.MeshPiece("Ramp1Down", {-72, 0, 45}, Wedge(8, 1, 6), {rampPaint}, true, 180));
        // Lane 2 (z = 60): a 2 m kicker, a 14 m gap and a landing.
        ramps.push_back(map.MeshPiece("Jump2Kicker", {-100, 0, 60}, Wedge(10, 2, 6), {rampPaint}, true));
        ramps.push_back(map.MeshPiece("Jump2Landing", {-60, 0, 60}, Wedge(16, 2, 8), {rampPaint}, true, 180));
        // Lane 3 (z = 75): a 3.5 m kicker, a 22 m gap and a long landing.
        ramps.push_back(map.MeshPiece("Jump3Kicker", {-100, 0, 75}, Wedge(12, 3.5f, 6), {rampPaint}, true));
        ramps.push_back(map.MeshPiece("Jump3Landing", {-42, 0, 75}, Wedge(24, 3.5f, 8), {rampPaint}, true, 180));
        // Speed bumps (z = 30).
        for (int i = 0; i < 4; ++i)
            ramps.push_back(map.Box("Bump" + std::to_string(i), {-100.0f + i * 9, 0.08f, 30}, {0.9f, 0.16f, 6}, rampPaint));
        world.push_back(MapScene::Object("Ramps", Vector3::zero(), {}, json::array(), ramps));
    }

    // Walls and pillars, east, ahead of the "Wall" spawn point (driving west).
    {
        json walls = json::array();
        walls.push_back(map.Box("Wall", {85, 1.5f, -40}, {1, 3, 24}, concrete));
        walls.push_back(map.Box("AngledWall", {92, 1.5f, -78}, {1, 3, 16}, concrete, 30));
        walls.push_back(map.Box("LowWall", {70, 0.5f, -8}, {1, 1, 14}, concrete));
        for (int i = 0; i < 3; ++i) walls.push_back(map.Pillar("Pillar" + std::to_string(i), {100.0f - 8 * i, 0, -12.0f - 4 * (i % 2)}, 0.6f, 5, concrete));
        for (int i = 0; i < 7; ++i)
            walls.push_back(map.Box("Barrier" + std::to_string(i), {110.0f - i * 2.1f, 0.4f, -100}, {2, 0.8f, 0.6f}, concrete));
        for (int i = 0; i < 2; ++i) {
            const float z = -55.0f + 30 * i;
            walls.push_back(map.Pillar("LampPost" + std::to_string(i), {96, 0, z}, 0.12f, 6, metal));
            walls.push_back(map.Lamp("Lamp" + std::to_string(i), {96, 6.2f, z}, "#FFE2B0", 28, 1.6f));
        }
        world.push_back(MapScene::Object("Walls", Vector3::zero(), {}, json::array(), walls));
    }

    // Straight ahead of the "Center" spawn point: a kicker ramp, then a wall to crash into.
    {
        json lane = json::array();
        lane.push_back(map.MeshPiece("CenterRamp", {0, 0, 30}, Wedge(9, 1.2f, 7), {rampPaint}, true, -90));
        lane.push_back(map.Box("CenterWall", {0, 1.5f, 85}, {16, 3, 1}, concrete));
        world.push_back(MapScene::Object("CenterLane", Vector3::zero(), {}, json::array(), lane));
    }

    // A crate stack and containers beside it.
    {
        json stack = json::array();
        int n = 0;
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < 4 - row; ++i)
                stack.push_back(map.Box("Crate" + std::to_string(n++), {-28 + (i - (3 - row) * 0.5f) * 1.22f, 0.6f + row * 1.2f, 40},
                                        {1.18f, 1.2f, 1.18f}, crate, 0, 40));
        stack.push_back(map.Box("ContainerA", {24, 1.3f, 45}, {2.5f, 2.6f, 6}, containerRed));
        stack.push_back(map.Box("ContainerB", {27, 1.3f, 45}, {2.5f, 2.6f, 6}, containerBlue));
        stack.push_back(map.Box("ContainerC", {25.5f, 3.9f, 45}, {2.5f, 2.6f, 6}, containerBlue, 4));
        for (int i = 0; i < 2; ++i) {
            const float x = -20.0f + 40 * i;
            stack.push_back(map.Pillar("YardPost" + std::to_string(i), {x, 0, 28}, 0.12f, 6, metal));
            stack.push_back(map.Lamp("YardLamp" + std::to_string(i), {x, 6.2f, 28}, "#FFE9C4", 24, 1.4f));
        }
        world.push_back(MapScene::Object("Yard", Vector3::zero(), {}, json::array(), stack));
    }

    // The banked curve, north, entered from the "Loop" spawn point driving north.
    world.push_back(map.MeshPiece("BankedCurve", {0, 0, 150}, BankedCurve(35, 50, 22), {asphalt, kerb, concrete}, false));

    // The car park, south-west.
    json parked = json::array();
    {
        const Vector3 lot(-46, 0, -66);
        const char* cars[] = {"Hatch", "Sedan", "Pickup", "Coupe", "Hatch"};
        json comps = map.Renderer(map.Mesh("ParkingLines", ParkingLines(lot, 5, 4, 6)), {paint}, false);
        world.push_back(MapScene::Object("CarPark", Vector3::zero(), {}, comps));
        for (int i = 0; i < 5; ++i)
            parked.push_back(map.ParkedCar("ParkedCar" + std::to_string(i), cars[i], lot + Vector3(2 + 4.0f * i, 0, 3.2f), 0));
    }

    // Falling off the ground: under it and along its edges.
    json respawn = json::array();
    respawn.push_back(map.RespawnVolume("Below", {0, -25, 0}, {1200, 10, 1200}));
    for (int i = 0; i < 4; ++i) {
        const float s = i % 2 ? 1.0f : -1.0f;
        const bool alongX = i < 2;
        respawn.push_back(map.RespawnVolume("Edge" + std::to_string(i),
                                            alongX ? Vector3(0, -6, s * (kHalf + 8)) : Vector3(s * (kHalf + 8), -6, 0),
                                            alongX ? Vector3(2 * kHalf + 32, 8, 12) : Vector3(12, 8, 2 * kHalf + 32)));
    }

    map.SpawnPoints({{"Center", {0, 0, 0}, 0}, {"Ramps", {-130, 0, 60}, 90}, {"Wall", {140, 0, -40}, -90}, {"Loop", {42.5f, 0, 95}, 0}});
    MapScene::Sky sky{"#3D6FB8", "#BFD3E8", "#5A5750", "#C4D2E2", 180, 700, {48, -35, 0}, 1.15f, {}, {}, {}};
    map.Finish(world, respawn, parked, sky, {-60, 18, -60}, {14, 45, 0}, {0, 0, -20});
}
