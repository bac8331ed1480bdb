// mapbuilder: writes the map scenes (GridMap1, Highlands) and their meshes, materials, textures
// and spawn points as content, and prints what each map costs to draw and to collide with.
//   mapbuilder [--out DIR] [NAME...]
// DIR defaults to the content folder; with no names every map is written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Paths.h"
#include "game/lab/MapBuilder.h"

int main(int argc, char** argv) {
    std::filesystem::path out = engine::Paths::ContentPath();
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--help" || a == "-h") {
            std::printf("usage: mapbuilder [--out DIR] [NAME...]  (names: GridMap1 Highlands)\n");
            return 0;
        } else names.push_back(a);
    }
    if (names.empty()) names = MapBuilder::MapNames();

    engine::Engine engine;
    int failures = 0;
    for (const std::string& name : names) {
        MapScene map(name);
        if (!MapBuilder::Build(name, map) || !MapBuilder::Write(map, out)) {
            ++failures;
            continue;
        }
        const MapScene::Stats& s = map.stats;
        std::printf("mapbuilder: wrote %s (%zu files) into %s\n"
                    "  %d triangles in %d renderers, %d lights; colliders: %d boxes, %d capsules, %d meshes (%d triangles); "
                    "%d moving bodies, %d respawn volumes, %d parked cars\n",
                    name.c_str(), map.jsonFiles.size() + map.pngFiles.size(), out.string().c_str(), s.triangles, s.renderers,
                    s.lights, s.boxColliders, s.capsuleColliders, s.meshColliders, s.meshColliderTriangles, s.rigidbodies,
                    s.triggers, s.parkedCars);
    }
    return failures == 0 ? 0 : 1;
}
