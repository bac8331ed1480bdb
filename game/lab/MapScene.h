#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/lab/MapMesh.h"

namespace engine {
class Texture;
}

// One map being generated: the content files it makes (scene, meshes, materials, textures, spawn
// points) and counts of what a frame of it costs. The layouts fill it; MapBuilder writes it.
class MapScene {
public:
    // What the map costs: triangles drawn when everything is in view, renderers, lights, colliders
    // by kind (and the triangles of the mesh colliders), moving bodies, trigger volumes.
    struct Stats {
        int triangles = 0;
        int renderers = 0;
        int lights = 0;
        int boxColliders = 0;
        int capsuleColliders = 0;
        int meshColliders = 0;
        int meshColliderTriangles = 0;
        int rigidbodies = 0;
        int triggers = 0;
        int parkedCars = 0;
    };
    struct SpawnPoint {
        std::string name;
        engine::Vector3 position;
        float yaw = 0;  // degrees
    };

    explicit MapScene(std::string mapName);

    const std::string& name() const { return name_; }
    // Content files by path relative to the content folder ("scenes/GridMap1.json").
    std::map<std::string, nlohmann::json> jsonFiles;
    std::map<std::string, std::shared_ptr<engine::Texture>> pngFiles;
    Stats stats;

    // --- Assets (returned: the resource path to reference) ---
    std::string Mesh(const std::string& name, const MapMesh& mesh);
    // A lit material with a colour, optional texture and gloss.
    std::string Material(const std::string& name, const std::string& colour, float gloss = 0.2f,
                         const std::string& texture = "");
    std::string Texture(const std::string& name, std::shared_ptr<engine::Texture> texture);
    // A sphere mesh of this map (shared by all who ask for the same one).
    std::string Sphere(float radius, int segments, int rings);
    // The shared unit box mesh of this map.
    std::string UnitBox();

    // --- Objects ---
    static nlohmann::json Object(const std::string& name, const engine::Vector3& position, const engine::Vector3& euler = {},
                                 nlohmann::json components = nlohmann::json::array(),
                                 nlohmann::json children = nlohmann::json::array());
    // Mesh filter and renderer components (counted).
    nlohmann::json Renderer(const std::string& mesh, const std::vector<std::string>& materials, bool castShadows = true);
    // A drawn box with a box collider; a mass above 0 makes it a moving body.
    nlohmann::json Box(const std::string& name, const engine::Vector3& centre, const engine::Vector3& size,
                       const std::string& material, float yaw = 0, float mass = 0, const engine::Vector3& euler = {});
    // A drawn mesh whose collider is the mesh itself (convex for closed convex pieces).
    nlohmann::json MeshPiece(const std::string& name, const engine::Vector3& position, const MapMesh& mesh,
                             const std::vector<std::string>& materials, bool convex, float yaw = 0);
    // An upright cylinder (pillar, post) with a capsule collider.
    nlohmann::json Pillar(const std::string& name, const engine::Vector3& base, float radius, float height,
                          const std::string& material);
    // A point light.
    nlohmann::json Lamp(const std::string& name, const engine::Vector3& position, const std::string& colour, float range,
                        float intensity);
    // A trigger box that reloads play when the driven car falls in.
    nlohmann::json RespawnVolume(const std::string& name, const engine::Vector3& centre, const engine::Vector3& size);
    // A placeholder that turns into a parked catalogue car in play.
    nlohmann::json ParkedCar(const std::string& name, const std::string& templateName, const engine::Vector3& groundPoint,
                             float yaw);

    // --- The scene ---
    // Writes the spawn point template "Maps/<map>/SpawnPoints".
    void SpawnPoints(const std::vector<SpawnPoint>& points);
    // Writes the scene: the World group (given objects, plus sun and sky), the menu group (menu
    // camera at the given pose), the garage group (showroom spot), and the play group (spawner,
    // vehicle camera rig, roadside and film rigs, the given respawn volumes and parked cars).
    struct Sky {
        std::string top, horizon, ground, fog;
        float fogStart = 150, fogEnd = 900;
        engine::Vector3 sunEuler{50, -30, 0};
        float sunIntensity = 1.1f;
        // Ambient light from above, the sides and below ("" keeps the sky's own defaults).
        std::string ambientSky, ambientEquator, ambientGround;
    };
    void Finish(nlohmann::json worldObjects, nlohmann::json respawnVolumes, nlohmann::json parkedCars, const Sky& sky,
                const engine::Vector3& menuCamera, const engine::Vector3& menuCameraEuler, const engine::Vector3& showroom);

private:
    std::string name_;
    std::map<std::string, int> meshTriangles_;
    std::string unitBox_;
};

// The layouts of the shipped maps.
void BuildGridMap1(MapScene& map);
void BuildHighlands(MapScene& map);
