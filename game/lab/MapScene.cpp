/*
 * Builds a map as JSON documents and textures held in memory, keyed by their path under the
 * content folder. Mesh, material and texture calls register a file and return its path without
 * extension; the object helpers put such paths into scene objects and count them in stats. A mesh
 * has to be registered before a renderer uses it, as its triangle count is looked up by path.
 * Finish comes last and wraps the collected objects into the scene file, while SpawnPoints writes
 * a file of its own.
 */
#include "game/lab/MapScene.h"

#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/Texture.h"
#include "game/state/GameData.h"

using engine::Vector3;
using nlohmann::json;

namespace {
// Rounds to three decimals in double, so 0.1f is written as 0.1 and not with the float's extra
// digits; a negative zero becomes plain zero.
double R(float v) {
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;
}
json V(const Vector3& v) { return {R(v.x), R(v.y), R(v.z)}; }
} // namespace

MapScene::MapScene(std::string mapName) : name_(std::move(mapName)) {}

// The returned path is also the key for the triangle count. A second mesh with the same name
// replaces the first, in the file table and in the count.
std::string MapScene::Mesh(const std::string& name, const MapMesh& mesh) {
    const std::string path = "Maps/" + name_ + "/Meshes/" + name;
    jsonFiles[path + ".json"] = mesh.ToJson();
    meshTriangles_[path] = mesh.triangleCount();
    return path;
}

// An empty texture leaves _MainTex out of the file. Like meshes, materials of the same name
// overwrite each other.
std::string MapScene::Material(const std::string& name, const std::string& colour, float gloss, const std::string& texture) {
    const std::string path = "Maps/" + name_ + "/Materials/" + name;
    json props = {{"_Color", colour}, {"_Glossiness", R(gloss)}};
    if (!texture.empty()) props["_MainTex"] = texture;
    jsonFiles[path + ".json"] = {{"shader", "Crumple/Lit"}, {"properties", props}};
    return path;
}

std::string MapScene::Texture(const std::string& name, std::shared_ptr<engine::Texture> texture) {
    const std::string path = "Maps/" + name_ + "/" + name;
    // Only the pointer is kept; the PNG is saved later by MapBuilder::Write, which dereferences
    // it, so it must not be null.
    pngFiles[path + ".png"] = std::move(texture);
    return path;
}

std::string MapScene::Sphere(float radius, int segments, int rings) {
    // The name carries the radius in whole centimetres: radius 1 with 8 segments and 6 rings gives
    // Sphere_100_8_6. Radii that round to the same centimetre share the file of the first one
    // made.
    const std::string path = "Maps/" + name_ + "/Meshes/Sphere_" + std::to_string(static_cast<int>(std::lround(radius * 100))) + "_" +
                             std::to_string(segments) + "_" + std::to_string(rings);
    if (!meshTriangles_.count(path)) {
        jsonFiles[path + ".json"] = {{"primitive", "sphere"}, {"radius", R(radius)}, {"segments", segments}, {"rings", rings}};
        // The file holds just the primitive's parameters, so the real mesh is built here only to
        // count its triangles.
        meshTriangles_[path] = engine::MeshPrimitives::Sphere(radius, segments, rings)->triangleCount();
    }
    return path;
}

// Made on first use and shared by every Box, which sets its own size through the object's scale.
std::string MapScene::UnitBox() {
    if (unitBox_.empty()) {
        unitBox_ = "Maps/" + name_ + "/Meshes/UnitBox";
        jsonFiles[unitBox_ + ".json"] = {{"primitive", "box"}, {"size", {1, 1, 1}}};
        meshTriangles_[unitBox_] = engine::MeshPrimitives::Box(Vector3::one())->triangleCount();
    }
    return unitBox_;
}

// A zero rotation and empty component or child lists are left out of the JSON. Scale, tag and
// active have no parameter here; callers set them on the returned object.
json MapScene::Object(const std::string& name, const Vector3& position, const Vector3& euler, json components, json children) {
    json o = {{"name", name}, {"position", V(position)}};
    if (euler != Vector3::zero()) o["rotation"] = V(euler);
    if (!components.empty()) o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

json MapScene::Renderer(const std::string& mesh, const std::vector<std::string>& materials, bool castShadows) {
    stats.renderers += 1;
    // Counts per use, so ten boxes add the unit box's triangles ten times. An unregistered path
    // would be inserted here with a count of 0, and Sphere or Pillar would later take it as
    // already made and write no file.
    stats.triangles += meshTriangles_[mesh];
    json r = {{"type", "MeshRenderer"}, {"materials", materials}};
    if (!castShadows) r["shadowCastingMode"] = "Off";
    return json::array({{{"type", "MeshFilter"}, {"mesh", mesh}}, r});
}

json MapScene::Box(const std::string& name, const Vector3& centre, const Vector3& size, const std::string& material, float yaw,
                   float mass, const Vector3& euler) {
    json comps = Renderer(UnitBox(), {material});
    // Size 1 on each axis because the scale set below stretches the collider together with the
    // mesh.
    comps.push_back({{"type", "BoxCollider"}, {"size", {1, 1, 1}}});
    stats.boxColliders += 1;
    // With no mass the box gets no Rigidbody, only its collider.
    if (mass > 0) {
        comps.push_back({{"type", "Rigidbody"}, {"mass", R(mass)}, {"interpolation", "Interpolate"}});
        stats.rigidbodies += 1;
    }
    // A non-zero euler replaces yaw entirely; the two are not added together.
    json o = Object(name, centre, euler == Vector3::zero() ? Vector3(0, yaw, 0) : euler, comps);
    o["scale"] = V(size);
    return o;
}

json MapScene::MeshPiece(const std::string& name, const Vector3& position, const MapMesh& mesh,
                         const std::vector<std::string>& materials, bool convex, float yaw) {
    // The object's name is also its mesh file's name, so two pieces with one name would end up
    // sharing the later mesh.
    json comps = Renderer(Mesh(name, mesh), materials);
    comps.push_back({{"type", "MeshCollider"}, {"convex", convex}});
    comps.push_back({{"type", "MapMeshCollider"}});
    stats.meshColliders += 1;
    stats.meshColliderTriangles += mesh.triangleCount();
    return Object(name, position, {0, yaw, 0}, comps);
}

json MapScene::Pillar(const std::string& name, const Vector3& base, float radius, float height, const std::string& material) {
    // Named by radius and height in centimetres, 0.25 by 5 giving Pillar_25_500, so pillars of
    // equal size share one mesh file.
    const std::string path = "Maps/" + name_ + "/Meshes/Pillar_" + std::to_string(static_cast<int>(std::lround(radius * 100))) + "_" +
                             std::to_string(static_cast<int>(std::lround(height * 100)));
    if (!meshTriangles_.count(path)) {
        jsonFiles[path + ".json"] = {{"primitive", "cylinder"}, {"radius", R(radius)}, {"height", R(height)}, {"segments", 12}};
        meshTriangles_[path] = engine::MeshPrimitives::Cylinder(radius, height, 12)->triangleCount();
    }
    json comps = Renderer(path, {material});
    comps.push_back({{"type", "CapsuleCollider"}, {"radius", R(radius)}, {"height", R(height)}, {"direction", 1}});
    stats.capsuleColliders += 1;
    // The object sits at mid-height: base y 2 and height 5 give y 4.5. Children added by the
    // caller are placed from that middle, not from the base.
    return Object(name, base + Vector3(0, height * 0.5f, 0), {}, comps);
}

// The component's name goes under "component" because "type" already holds the kind of light; the
// sun in Finish does the same.
json MapScene::Lamp(const std::string& name, const Vector3& position, const std::string& colour, float range, float intensity) {
    stats.lights += 1;
    return Object(name, position, {},
                  json::array({{{"component", "Light"}, {"type", "Point"}, {"color", colour}, {"range", R(range)},
                                {"intensity", R(intensity)}, {"shadows", "None"}}}));
}

// Has no renderer, so nothing is drawn. The size goes on the collider itself and the object keeps
// its scale.
json MapScene::RespawnVolume(const std::string& name, const Vector3& centre, const Vector3& size) {
    stats.triggers += 1;
    return Object(name, centre, {},
                  json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V(size)}}, {{"type", "RespawnTrigger"}}}));
}

json MapScene::ParkedCar(const std::string& name, const std::string& templateName, const Vector3& groundPoint, float yaw) {
    stats.parkedCars += 1;
    // The car stands on its wheels at its catalogue spawn height.
    float lift = 0;
    // A template missing from the catalogue leaves lift at 0, which puts the object's origin on
    // the ground point. There is no early exit, so the last match counts.
    for (const CarInfo& info : GameData::carInfos())
        if (info.templateName == templateName) lift = info.spawnOffset;
    return Object(name, groundPoint + Vector3(0, lift, 0), {0, yaw, 0},
                  json::array({{{"type", "ReplaceCarOnEditor"}, {"carTemplate", "CarTemplates/" + templateName}}}));
}

// Each point becomes a child holding the position and yaw, and the component lists the children by
// name in the same order. A second call replaces the file.
void MapScene::SpawnPoints(const std::vector<SpawnPoint>& points) {
    json children = json::array(), refs = json::array();
    for (const SpawnPoint& p : points) {
        children.push_back(Object(p.name, p.position, {0, p.yaw, 0}));
        refs.push_back(p.name);
    }
    json root = Object("SpawnPoints", Vector3::zero(), {}, json::array({{{"type", "SpawnPoints"}, {"spawnPoints", refs}}}), children);
    jsonFiles["Maps/" + name_ + "/SpawnPoints.json"] = root;
}

namespace {
json CameraComponent(float fov, float farClip) {
    return {{"type", "Camera"}, {"fieldOfView", fov}, {"nearClipPlane", 0.1}, {"farClipPlane", farClip}};
}
// Has no position or rotation, so callers that need them add them afterwards, as the garage camera
// does.
json CameraObject(const std::string& name, float fov, float farClip) {
    json o = {{"name", name}, {"tag", "MainCamera"}};
    o["components"] = json::array({CameraComponent(fov, farClip), {{"type", "AudioListener"}}, {{"type", "CameraUpdateClippingPlane"}}});
    return o;
}
// The player camera rig at `path`: root → Pivot → Camera.
json CameraRig(const std::string& path, float farClip, bool rendering) {
    // The references are full paths from the scene root, so `path` must match the place where the
    // caller puts the rig, ending in the fixed name VehicleCamera.
    json rig = {{"type", "VehicleCamera"}, {"pivot", path + "/Pivot"}, {"actualCamera", path + "/Pivot/Camera"}};
    if (!rendering) rig["isRendering"] = false;
    json camera = CameraObject("Camera", 60, farClip);
    // Without the tag here, GarageCamera is the one camera in GarageObjects tagged MainCamera.
    if (!rendering) camera.erase("tag");
    return MapScene::Object("VehicleCamera", Vector3::zero(), {}, json::array({rig}),
                            json::array({MapScene::Object("Pivot", Vector3::zero(), {}, json::array(), json::array({camera}))}));
}
// The showroom spot at `path`: the car stands here; the garage camera hangs on CamPos, 6.5 m out
// and 1.6 m up, turned about the car by the two roots.
json ShowroomSpot(const std::string& path, const Vector3& at) {
    // The 0.6 here and the 1 m of CamRootY add up to the 1.6 m. CamRootX sits inside CamRootY, so
    // its tilt follows the turn.
    json camPos = MapScene::Object("CamPos", {0, 0.6f, -6.5f}, {4, 0, 0});
    json rootX = MapScene::Object("CamRootX", Vector3::zero(), {}, json::array(), json::array({camPos}));
    json rootY = MapScene::Object("CamRootY", {0, 1, 0}, {0, 129, 0}, json::array(), json::array({rootX}));
    const std::string x = path + "/CamRootY/CamRootX";
    return MapScene::Object("ShowroomSpot", at, {},
                            json::array({{{"type", "GarageSpawn"}, {"camPos", x + "/CamPos"}, {"cameraControl", path}},
                                         {{"type", "CameraControl"}, {"RootY", path + "/CamRootY"}, {"RootX", x}, {"Sensitivity", 0.4}}}),
                            json::array({rootY}));
}
} // namespace

void MapScene::Finish(json worldObjects, json respawnVolumes, json parkedCars, const Sky& sky, const Vector3& menuCamera,
                      const Vector3& menuCameraEuler, const Vector3& showroom) {
    // Clipping starts 200 m beyond full fog, so geometry has faded out before it is cut off: a fog
    // end of 950 gives 1150.
    const float farClip = sky.fogEnd + 200;
    stats.lights += 1;
    worldObjects.push_back(Object("Sun", {0, 50, 0}, sky.sunEuler,
                                  json::array({{{"component", "Light"}, {"type", "Directional"}, {"color", "#FFF3DE"},
                                                {"intensity", R(sky.sunIntensity)}, {"shadows", "Soft"}}})));
    // The sun is found by the path World/Sun, which ties this to the object name "Sun" above and
    // to "World" below.
    json mapSky = {{"type", "MapSky"}, {"skyTopColor", sky.top}, {"skyHorizonColor", sky.horizon},
                   {"skyGroundColor", sky.ground}, {"fog", true}, {"fogColor", sky.fog},
                   {"fogStartDistance", R(sky.fogStart)}, {"fogEndDistance", R(sky.fogEnd)},
                   {"sun", "World/Sun"}};
    if (!sky.ambientSky.empty()) mapSky["ambientSkyColor"] = sky.ambientSky;
    if (!sky.ambientEquator.empty()) mapSky["ambientEquatorColor"] = sky.ambientEquator;
    if (!sky.ambientGround.empty()) mapSky["ambientGroundColor"] = sky.ambientGround;
    worldObjects.push_back(Object("Sky", Vector3::zero(), {}, json::array({mapSky})));
    // Built only after Sun and Sky have been appended, since it takes the list as it stands at
    // this point.
    json world = Object("World", Vector3::zero(), {}, json::array(), worldObjects);

    // Menu: the player camera rig rides the fly-through mount; the showroom spot of the menu's
    // garage screen carries the garage camera mount (turned by dragging) under two turn roots.
    json mount = Object("MenuCameraMount", menuCamera, menuCameraEuler);
    json manager = Object("CameraManager", Vector3::zero(), {},
                          json::array({{{"type", "CameraManager"}, {"cameraFly", "MenuObjects/CameraManager"}, {"vehicleCamera", "MenuObjects/VehicleCamera"}},
                                       {{"type", "CameraFly"}, {"cam", "MenuObjects/MenuCameraMount"}}}));
    json menu = Object("MenuObjects", Vector3::zero(), {}, json::array(),
                       json::array({Object("menuGui", Vector3::zero()), Object("cameraWaypoints", Vector3::zero()), mount, manager,
                                    CameraRig("MenuObjects/VehicleCamera", farClip, true), ShowroomSpot("MenuObjects/ShowroomSpot", showroom)}));

    // Garage state: the same showroom; its orbit camera lives on its own object, apart from the
    // rig the showroom aims at the car (which does not render here).
    json garageCam = CameraObject("GarageCamera", 45, farClip);
    garageCam["position"] = V(showroom + Vector3(4.5f, 1.6f, 4.5f));
    // A yaw of -135 is the direction (-1, 0, -1), straight back at the showroom from the (4.5,
    // 4.5) offset; the 12 tilts the view.
    garageCam["rotation"] = V({12, -135, 0});
    garageCam["components"].push_back({{"type", "ShowroomCamera"}, {"target", "GarageObjects/ShowroomSpot"}, {"distance", 8}, {"dragDistance", 6}});
    // The showroom is built a second time rather than copied from the menu, because the paths
    // inside it start with its own parent's name.
    json garage = Object("GarageObjects", Vector3::zero(), {}, json::array(),
                         json::array({ShowroomSpot("GarageObjects/ShowroomSpot", showroom), CameraRig("GarageObjects/VehicleCamera", farClip, false), garageCam}));

    // Used both to build the rig and as the spawner's activePlayerCamera, which keeps the two in
    // step.
    const std::string rig = "PlaymodeObjects/VehicleCamera";
    json vehicleCamera = CameraRig(rig, farClip, true);
    json cinematic = Object("CinematicCamera", Vector3::zero(), {},
                            json::array({{{"type", "CinematicCamera"}, {"pivot", "PlaymodeObjects/CinematicCamera/Pivot"}}}),
                            json::array({Object("Pivot", Vector3::zero())}));
    json play = Object("PlaymodeObjects", Vector3::zero(), {}, json::array(),
                       json::array({Object("playmodeGui", Vector3::zero()),
                                    Object("DriverInput", Vector3::zero(), {},
                                           json::array({{{"type", "KeyboardInputProvider"}}, {{"type", "GamepadInputProvider"}}})),
                                    Object("VehicleSpawner", Vector3::zero(), {},
                                           json::array({{{"type", "VehicleSpawner"}, {"activePlayerCamera", rig}}})),
                                    vehicleCamera,
                                    Object("FixedCamera", Vector3::zero(), {}, json::array({{{"type", "FixedCamera"}}})),
                                    cinematic,
                                    Object("RespawnTriggers", Vector3::zero(), {}, json::array(), std::move(respawnVolumes)),
                                    Object("ParkedCars", Vector3::zero(), {}, json::array(), std::move(parkedCars))}));
    // Play mode is the only group written as inactive; the menu and garage groups carry no such
    // flag.
    play["active"] = false;
    // These are all scene paths, so renaming any group or child above means changing it here too.
    json selector = Object("GamemodeSelector", Vector3::zero(), {},
                           json::array({{{"type", "GamemodeSelector"},
                                         {"MenuObjects", "MenuObjects"},
                                         {"PlaymodeObjects", "PlaymodeObjects"},
                                         {"GarageObjects", "GarageObjects"},
                                         {"menuGui", "MenuObjects/menuGui"},
                                         {"playmodeGui", "PlaymodeObjects/playmodeGui"},
                                         {"spawner", "PlaymodeObjects/VehicleSpawner"},
                                         {"cameraWaypoints", "MenuObjects/cameraWaypoints"}}}));
    jsonFiles["scenes/" + name_ + ".json"] = {{"objects", json::array({selector, world, menu, garage, play})}};
}
