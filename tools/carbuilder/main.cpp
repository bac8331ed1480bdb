// carbuilder: writes the catalogue's car templates (Hatch, Sedan, Pickup, Coupe) as content, and
// their body meshes.
//   carbuilder [--out DIR] [NAME...]
// DIR defaults to the content folder; templates go to DIR/CarTemplates/, meshes to DIR/CarMeshes/.
// With no names every car is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Paths.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFile.h"
#include "game/lab/CarBuilder.h"

int main(int argc, char** argv) {
    std::filesystem::path out = engine::Paths::ContentPath();
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--help" || a == "-h") {
            std::printf("usage: carbuilder [--out DIR] [NAME...]  (names: Hatch Sedan Pickup Coupe)\n");
            return 0;
        } else names.push_back(a);
    }
    if (names.empty()) names = CarBuilder::PresetNames();

    engine::Engine engine;
    int failures = 0;
    auto write = [&](const std::filesystem::path& file, const nlohmann::json& j, int indent) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream f(file);
        f << j.dump(indent) << '\n';
        if (!f) {
            std::fprintf(stderr, "carbuilder: cannot write %s\n", file.string().c_str());
            ++failures;
            return false;
        }
        std::printf("carbuilder: wrote %s\n", file.string().c_str());
        return true;
    };
    for (const std::string& name : names) {
        CarSpec spec;
        if (!CarBuilder::Preset(name, spec)) {
            ++failures;
            continue;
        }
        std::vector<std::shared_ptr<engine::Mesh>> meshes;
        const nlohmann::json tree = CarBuilder::BuildJson(spec, &meshes);
        if (!write(out / "CarTemplates" / (name + ".json"), tree, 1)) continue;
        for (const auto& mesh : meshes) write(out / (mesh->path() + ".json"), engine::MeshFile::ToJson(*mesh), -1);
    }
    return failures == 0 ? 0 : 1;
}
