#pragma once
#include <filesystem>
#include <string>

// The map screen's spawn pictures: each spawn point of each map in the publishing preset, seen
// from behind and above the first catalogue car standing there as the player starts, rendered
// off-screen and written as the PNG its tile names ("UI/Spawns/<name>" becomes
// <dir>/UI/Spawns/<name>.png). Needs the renderer with pictures.
class SpawnPictures {
public:
    // Writes every picture under dir (width x height pixels); false (logged) when any failed.
    static bool WriteAll(const std::filesystem::path& dir, int width, int height);
    // Writes one picture of the map's spawn point to file.
    static bool Write(const std::string& map, int spawn, int width, int height, const std::filesystem::path& file);
};
