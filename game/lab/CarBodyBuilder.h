#pragma once
#include <memory>
#include <vector>

#include "engine/math/Color.h"

#include "game/lab/CarSpec.h"

namespace engine {
class Mesh;
class SceneObject;
}

// The visible car made in code from its spec's body shape: a skeleton of bones over the shell
// ("Skeleton" with its bones), the shell lofted and split into panels, each panel its own object
// drawn by a SkinnedMeshRenderer on all the bones (paint, glass, lamp and trim submeshes), and
// tyres with rims on the wheels' turning visuals. Meshes get the resource paths
// "CarMeshes/<car>/<part>" and are made loadable under them at once.
class CarBodyBuilder {
public:
    // Adds the skeleton and the panels to `car` (built at the origin, unrotated); appends the
    // meshes made to `meshes`.
    static void Build(const CarSpec& spec, engine::SceneObject& car, std::vector<std::shared_ptr<engine::Mesh>>& meshes);
    // Puts a tyre and rim under each wheel's turning visual ("Visual") of the car's vehicle
    // controller; appends the wheel mesh to `meshes`.
    static void AddTyres(const CarSpec& spec, engine::SceneObject& car, std::vector<std::shared_ptr<engine::Mesh>>& meshes);
    // Gives every paint surface (car paint shader) of the car's body panels one paint of the car's
    // own in `colour` (a copy of the paint, so other cars keep theirs).
    static void Paint(engine::SceneObject& car, const engine::Color& colour);
};
