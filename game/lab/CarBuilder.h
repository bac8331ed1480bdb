#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/lab/CarSpec.h"

namespace engine {
class Mesh;
class Template;
}

// Builds car templates in code: a car body with its chassis and cabin boxes, the node container
// 0.36 below the body's origin, nodes over the body's shell (each with a small sphere, a light
// rigid body and a joint to the body) linked to their neighbours, the baked beam lists, and the
// visible body on its bones (CarBodyBuilder). tools/carbuilder writes the catalogue's cars with it
// into content/CarTemplates/ and their meshes into content/CarMeshes/.
class CarBuilder {
public:
    // The catalogue's cars: "Hatch", "Sedan", "Pickup", "Coupe".
    static std::vector<std::string> PresetNames();
    // The measurements of a catalogue car; false (logged) for an unknown name.
    static bool Preset(const std::string& name, CarSpec& out);

    // The car as a template object tree (the content file's JSON), beams baked. Needs a
    // running engine (the tree is built inactive in its active scene and removed again). The
    // body's meshes are made loadable under their paths at once, and handed out in `meshes`
    // when given (for writing them as content).
    static nlohmann::json BuildJson(const CarSpec& spec, std::vector<std::shared_ptr<engine::Mesh>>* meshes = nullptr);
    // The same tree as a template ready to copy into a scene.
    static std::shared_ptr<engine::Template> BuildTemplate(const CarSpec& spec);
};
