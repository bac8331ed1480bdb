#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

// The explicit mesh file: {"vertices": [[x, y, z]...], "normals": [...], "uv": [[u, v]...],
// "colors": [[r, g, b, a]...], "boneWeights": [[i0, i1, i2, i3, w0, w1, w2, w3]...],
// "bindposes": [[16 numbers, column-major]...], and either "submeshes": [[...], [...]] or
// "triangles": [...]}. Every list but the vertices is optional.
class MeshFile {
public:
    // The mesh as such a file; floats keep their exact value through FromJson.
    static nlohmann::json ToJson(const Mesh& mesh);
    // A mesh from such a file, or null with the problem logged under `path`. Normals are computed
    // when the file has none, bounds always.
    static std::shared_ptr<Mesh> FromJson(const nlohmann::json& j, const std::string& path);
};

} // namespace engine
