#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"

// One map of the preset's scene list.
struct SceneInfo {
    // Scene name: loads the map and tags its spawn points.
    std::string name;
    // Localization word key naming the map's spawn points ("<text> #<n>") when it is defined.
    std::string desc;
    // One picture per spawn point; their count is the number of spawn points offered.
    std::vector<std::string> sceneSpawnIcons;
    // Optional localization word keys naming each spawn point.
    std::vector<std::string> spawnLocNames;
    // The menu camera's path over this map.
    std::shared_ptr<engine::Template> cameraWayponts;
    // The map's spawn point set, handed to the vehicle spawner.
    std::shared_ptr<engine::Template> spawnPoints;

    template <class V> void Fields(V& v) {
        v("name", name);
        v("desc", desc);
        v("sceneSpawnIcons", sceneSpawnIcons);
        v("spawnLocNames", spawnLocNames);
        v("cameraWayponts", cameraWayponts);
        v("spawnPoints", spawnPoints);
    }
};
