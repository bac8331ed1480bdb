// The hill country: a 1 km height field with rolling hills, a summit, a table mountain with cliffs
// and a rim of mountains; a road loop round the valley, a long straight with a drop in it, a link
// road between them; rocks, trees and barriers; spawn points at the summit, in the valley and by
// the dam at the west end of the straight.
#include <cmath>

#include "game/lab/HeightField.h"
#include "game/lab/MapScene.h"

using engine::Vector3;
using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kCells = 100;
constexpr float kCell = 10;              // m
constexpr float kHalf = kCells * kCell / 2;
const Vector3 kSummit(250, 0, 210);       // the big hill (x, -, z)
const Vector3 kMesa(-240, 0, 230);        // the table mountain
constexpr float kStraightZ = -330;        // the long straight runs along x here
constexpr float kStraightWest = -400, kStraightEast = 380;
constexpr float kDropX = 140;             // where the straight drops
constexpr float kDropHeight = 5;          // m
constexpr float kDropGap = 14;            // m of air between the ledge and the road below

float Smooth(float t) {
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

// The ground before the roads: valley, hills, summit, table mountain, rim.
float Ground(float x, float z) {
    const float centre = std::sqrt(x * x + z * z);
    float h = 0;
    h += 22 * HeightField::Noise(x, z, 260, 11);
    h += 9 * HeightField::Noise(x, z, 110, 23);
    h += 2.5f * HeightField::Noise(x, z, 40, 37);
    h *= 0.35f + 0.65f * Smooth((centre - 120) / 200);  // a calmer valley floor
    h += 8;
    const float ds = std::hypot(x - kSummit.x, z - kSummit.z);
    h += 70 * std::exp(-(ds * ds) / (2 * 95.0f * 95.0f));
    // The table mountain: a flat top 30 m up with cliffs, and a long slope toward the valley.
    const float dmx = x - kMesa.x, dmz = z - kMesa.z;
    const float dm = std::hypot(dmx, dmz);
    const float towardValley = (dmx * -kMesa.x + dmz * -kMesa.z) / (std::hypot(kMesa.x, kMesa.z) * std::fmax(dm, 1e-3f));
    const float fall = towardValley > 0.7f ? 130.0f : 14.0f;
    h = std::fmax(h, 8 + 30 * (1 - Smooth((dm - 75) / fall)));
    // Mountains round the edge keep drivers in.
    const float edge = std::fmax(std::fabs(x), std::fabs(z));
    h += 90 * Smooth((edge - 410) / 80);
    return h;
}

// Heights along a road: the ground under it, smoothed over `window` points either side.
void SettleHeights(HeightField::Road& road, int window) {
    const int n = static_cast<int>(road.points.size());
    std::vector<float> raw(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) raw[static_cast<std::size_t>(k)] = Ground(road.points[static_cast<std::size_t>(k)].x, road.points[static_cast<std::size_t>(k)].z);
    for (int k = 0; k < n; ++k) {
        float sum = 0;
        int count = 0;
        for (int o = -window; o <= window; ++o) {
            int q = k + o;
            if (road.closed) q = (q % n + n) % n;
            else if (q < 0 || q >= n) continue;
            sum += raw[static_cast<std::size_t>(q)];
            ++count;
        }
        road.points[static_cast<std::size_t>(k)].y = sum / static_cast<float>(count);
    }
}

HeightField::Road Loop() {
    HeightField::Road r;
    r.closed = true;
    constexpr int kPoints = 120;
    for (int k = 0; k < kPoints; ++k) {
        const float a = 2 * kPi * k / kPoints;
        const float radius = 180 + 30 * std::sin(3 * a);
        r.points.emplace_back(radius * std::cos(a), 0, radius * std::sin(a));
    }
    SettleHeights(r, 8);
    return r;
}

// The long straight: level ground west of the drop, the same 5 m lower east of it.
void Straight(HeightField::Road& upper, HeightField::Road& lower) {
    HeightField::Road all;
    for (float x = kStraightWest; x <= kStraightEast + 0.1f; x += 10) all.points.emplace_back(x, 0, kStraightZ);
    SettleHeights(all, 12);
    for (const Vector3& p : all.points) {
        if (p.x <= kDropX) upper.points.push_back(p);
        if (p.x >= kDropX + kDropGap) lower.points.push_back(p - Vector3(0, kDropHeight, 0));
    }
    // The ledge ends level; the road below starts level.
    const float ledge = upper.points.back().y;
    upper.points.back().y = ledge;
    upper.points.emplace_back(kDropX + 0.5f, ledge, kStraightZ);
}

HeightField::Road Link(const HeightField::Road& loop, const HeightField::Road& straight) {
    // From the loop's southern point down to the straight.
    Vector3 from = loop.points.front();
    for (const Vector3& p : loop.points)
        if (p.z < from.z) from = p;
    const Vector3 to(from.x, 0, kStraightZ);
    const Vector3* nearest = &straight.points.front();
    for (const Vector3& p : straight.points)
        if (std::fabs(p.x - to.x) < std::fabs(nearest->x - to.x)) nearest = &p;
    const float toHeight = nearest->y;
    HeightField::Road r;
    constexpr int kPoints = 13;
    for (int k = 0; k < kPoints; ++k) {
        const float t = static_cast<float>(k) / (kPoints - 1);
        r.points.push_back(Vector3::Lerp(from, to, t));
        r.points.back().y = from.y + (toHeight - from.y) * Smooth(t);
    }
    r.halfWidth = 3.5f;
    return r;
}

float Yaw(const Vector3& along) { return std::atan2(along.x, along.z) * 180 / kPi; }

// A small pseudo-random stream for placing props (the same on every run).
struct Scatter {
    unsigned state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xffffu) / 65535.0f;
    }
};

float DistanceToRoads(const std::vector<HeightField::Road>& roads, float x, float z) {
    float best = 1e9f;
    for (const HeightField::Road& r : roads)
        for (const Vector3& p : r.points) best = std::fmin(best, std::hypot(p.x - x, p.z - z));
    return best;
}

} // namespace

void BuildHighlands(MapScene& map) {
    const std::string grass = map.Material("Grass", "#5F7F3B", 0.1f);
    const std::string rock = map.Material("Rock", "#7C766C", 0.15f);
    const std::string asphalt = map.Material("Asphalt", "#3B3C40", 0.25f);
    const std::string gravel = map.Material("Gravel", "#8A8170", 0.1f);
    const std::string paint = map.Material("LinePaint", "#ECE7D2", 0.3f);
    const std::string stone = map.Material("Stone", "#8E8A82", 0.15f);
    const std::string concrete = map.Material("Concrete", "#A5A29B", 0.15f);
    const std::string bark = map.Material("Bark", "#5A4330", 0.1f);
    const std::string leaves = map.Material("Leaves", "#3E6B2E", 0.1f);
    const std::string barrier = map.Material("Barrier", "#D8D4C8", 0.3f);

    HeightField::Road loop = Loop();
    HeightField::Road upper, lower;
    Straight(upper, lower);
    HeightField::Road link = Link(loop, upper);
    // A level lookout on the summit, facing the valley.
    HeightField::Road lookout;
    {
        const Vector3 toValley = Vector3(-kSummit.x, 0, -kSummit.z).normalized();
        const float top = Ground(kSummit.x, kSummit.z);
        lookout.points = {kSummit - toValley * 12 + Vector3(0, top, 0), kSummit + toValley * 12 + Vector3(0, top, 0)};
        lookout.halfWidth = 6;
    }
    const std::vector<HeightField::Road> roads = {loop, upper, lower, link, lookout};

    HeightField field(kCells, kCell);
    field.Fill(Ground);
    field.FlattenRoads(roads, 4, 22, 0.3f);

    json world = json::array();
    world.push_back(map.MeshPiece("Terrain", Vector3::zero(), field.ToMesh(0.8f), {grass, rock}, false));
    json roadObjects = json::array();
    const char* names[] = {"RoadLoop", "StraightUpper", "StraightLower", "LinkRoad", "Lookout"};
    for (std::size_t i = 0; i < roads.size(); ++i) {
        roadObjects.push_back(map.MeshPiece(names[i], Vector3::zero(), RoadRibbon(roads[i], field, 3), {asphalt, gravel}, false));
        json lineComps = map.Renderer(map.Mesh(std::string(names[i]) + "Line", RoadLine(roads[i], 3, 6)), {paint}, false);
        roadObjects.push_back(MapScene::Object(std::string(names[i]) + "Line", Vector3::zero(), {}, lineComps));
    }
    world.push_back(MapScene::Object("Roads", Vector3::zero(), {}, json::array(), roadObjects));

    json props = json::array();
    // The ledge of the drop: a concrete face under its end.
    {
        const float ledge = upper.points.back().y;
        props.push_back(map.Box("DropWall", {kDropX + 1, ledge - 4, kStraightZ}, {1, 8, 16}, concrete));
        props.push_back(map.Box("DropSignL", {kDropX - 20, ledge + 1, kStraightZ - 8}, {0.3f, 2, 0.3f}, barrier));
        props.push_back(map.Box("DropSignR", {kDropX - 20, ledge + 1, kStraightZ + 8}, {0.3f, 2, 0.3f}, barrier));
    }
    // The dam at the west end of the straight.
    {
        const float h = upper.points.front().y;
        props.push_back(map.Box("Dam", {kStraightWest - 40, h + 6, kStraightZ}, {6, 20, 70}, concrete));
    }
    // Barriers on the outside of the loop's tightest bends.
    for (int b = 0; b < 3; ++b) {
        const float a = (kPi / 6) + b * (2 * kPi / 3);  // where the radius is largest
        for (int k = -2; k <= 2; ++k) {
            const float ak = a + k * 0.02f;
            const float radius = 180 + 30 * std::sin(3 * ak) + 9;
            const Vector3 p(radius * std::cos(ak), 0, radius * std::sin(ak));
            const Vector3 along(-std::sin(ak), 0, std::cos(ak));
            props.push_back(map.Box("Barrier" + std::to_string(b) + "_" + std::to_string(k + 2),
                                    {p.x, field.SurfaceHeight(p.x, p.z) + 0.45f, p.z}, {0.6f, 0.9f, 3.4f}, barrier, Yaw(along)));
        }
    }
    // Rocks and trees off the road, placed by a fixed stream.
    {
        Scatter s{2026};
        int rocks = 0, trees = 0;
        for (int tries = 0; tries < 400 && (rocks < 30 || trees < 36); ++tries) {
            const float x = (s.Next() * 2 - 1) * 380, z = (s.Next() * 2 - 1) * 380;
            const float kind = s.Next(), size = s.Next(), turn = s.Next();
            if (DistanceToRoads(roads, x, z) < 16) continue;
            const float y = field.SurfaceHeight(x, z);
            if (kind < 0.45f && rocks < 30) {
                const float r = 1.2f + 2.8f * size;
                props.push_back(map.Box("Rock" + std::to_string(rocks++), {x, y + r * 0.3f, z}, {r * 1.3f, r, r * 1.1f}, stone, 0, 0,
                                        {turn * 25, turn * 360, turn * 15}));
            } else if (kind >= 0.45f && trees < 36) {
                const std::string name = "Tree" + std::to_string(trees++);
                const float height = 5.0f + 2.0f * std::floor(size * 2.99f);  // three sizes share their meshes
                json tree = map.Pillar(name, {x, y - 0.3f, z}, 0.25f, height, bark);
                json crown = MapScene::Object("Crown", {0, height * 0.45f, 0}, {}, map.Renderer(map.Sphere(1, 8, 6), {leaves}));
                crown["scale"] = {2.2f + size, 1.8f + size, 2.2f + size};
                tree["children"] = json::array({crown});
                props.push_back(tree);
            }
        }
    }
    world.push_back(MapScene::Object("Props", Vector3::zero(), {}, json::array(), props));

    // Falling out of the world: under it and beyond the rim.
    json respawn = json::array();
    respawn.push_back(map.RespawnVolume("Below", {0, -60, 0}, {1600, 20, 1600}));
    for (int i = 0; i < 4; ++i) {
        const float s = i % 2 ? 1.0f : -1.0f;
        const bool alongX = i < 2;
        respawn.push_back(map.RespawnVolume("Edge" + std::to_string(i),
                                            alongX ? Vector3(0, 40, s * (kHalf + 20)) : Vector3(s * (kHalf + 20), 40, 0),
                                            alongX ? Vector3(2 * kHalf + 80, 240, 20) : Vector3(20, 240, 2 * kHalf + 80)));
    }

    // Spawn points, each on level road: the summit lookout (facing the valley), the flattest
    // stretch of the loop (along the road), the dam end of the straight.
    std::size_t level = 0;
    float flattest = 1e9f;
    for (std::size_t k = 0; k < loop.points.size(); ++k) {
        const float grade = std::fabs(loop.points[(k + 1) % loop.points.size()].y - loop.points[(k + loop.points.size() - 1) % loop.points.size()].y);
        if (grade < flattest) {
            flattest = grade;
            level = k;
        }
    }
    const Vector3 valley = loop.points[level];
    const Vector3 valleyNext = loop.points[(level + 1) % loop.points.size()];
    const Vector3 summit = (lookout.points[0] + lookout.points[1]) * 0.5f;
    map.SpawnPoints({{"Summit", summit, Yaw(lookout.points[0] - lookout.points[1])},
                     {"Valley", valley, Yaw(valleyNext - valley)},
                     {"Dam", upper.points[2], 90}});

    // Haze from near by, so the hills and the mountain's shaded face fade into the light air with
    // distance; a bright sky and side light keep the faces turned from the sun from going black.
    MapScene::Sky sky{"#4A78B5", "#CFDCE6", "#8C8F86", "#C9D6E0", 40, 950, {40, -140, 0}, 1.1f,
                      "#B8CCE4", "#A9B2B8", "#7D7868"};
    map.Finish(world, respawn, json::array(), sky, {-160, 60, -380}, {14, 35, 0}, {valley.x, valley.y, valley.z});
}
