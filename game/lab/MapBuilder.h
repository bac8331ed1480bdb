#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "game/lab/MapScene.h"

// Generates the map scenes and their content (meshes, materials, textures, spawn points) from
// the layouts in code, the same on every run. tools/mapbuilder writes them into content/.
class MapBuilder {
public:
    // The shipped maps: "GridMap1", "Highlands".
    static std::vector<std::string> MapNames();
    // Generates one map; false (logged) for an unknown name. Reads the car catalogue (parked
    // cars stand at their spawn height).
    static bool Build(const std::string& name, MapScene& out);
    // Writes the map's files under the content folder; false (logged) when a file cannot be written.
    static bool Write(const MapScene& map, const std::filesystem::path& contentRoot);
};
