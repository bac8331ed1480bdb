/*
 * Turns a map name into a filled MapScene and saves such a scene to disk. Build picks the layout
 * function by name and lets it fill the scene; Write then walks the scene's two file tables, JSON
 * first and PNG after, and creates folders as it goes. Nothing touches the disk until Write runs.
 */
#include "game/lab/MapBuilder.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

std::vector<std::string> MapBuilder::MapNames() { return {"GridMap1", "Highlands"}; }

bool MapBuilder::Build(const std::string& name, MapScene& out) {
    // Replaces whatever the caller held before the name is checked, so an unknown name leaves an
    // empty scene behind.
    out = MapScene(name);
    if (name == "GridMap1") BuildGridMap1(out);
    else if (name == "Highlands") BuildHighlands(out);
    else {
        engine::Log::Error("MapBuilder: no map called \"", name, "\"");
        return false;
    }
    return true;
}

bool MapBuilder::Write(const MapScene& map, const std::filesystem::path& contentRoot) {
    for (const auto& [rel, doc] : map.jsonFiles) {
        const std::filesystem::path file = contentRoot / rel;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream f(file);
        // Meshes on one line each (they are long lists); the rest indented for reading.
        f << (rel.find("/Meshes/") != std::string::npos ? doc.dump() : doc.dump(1)) << '\n';
        // The folder error in ec isn't read; a file that couldn't be opened leaves the stream
        // failed and is caught here. Files written earlier stay on disk.
        if (!f) {
            engine::Log::Error("MapBuilder: cannot write ", file.string());
            return false;
        }
    }
    for (const auto& [rel, texture] : map.pngFiles) {
        const std::filesystem::path file = contentRoot / rel;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!texture->SavePNG(file)) {
            engine::Log::Error("MapBuilder: cannot write ", file.string());
            return false;
        }
    }
    return true;
}
