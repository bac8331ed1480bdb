// carbuilder: writes the catalogue's car templates (Hatch, Sedan, Pickup, Coupe) as content.
//   carbuilder [--out DIR] [NAME...]
// DIR defaults to the content folder's CarTemplates/; with no names every car is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Paths.h"
#include "game/lab/CarBuilder.h"

int main(int argc, char** argv) {
    std::filesystem::path out = engine::Paths::ContentPath() / "CarTemplates";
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
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    for (const std::string& name : names) {
        CarSpec spec;
        if (!CarBuilder::Preset(name, spec)) {
            ++failures;
            continue;
        }
        const std::filesystem::path file = out / (name + ".json");
        std::ofstream f(file);
        f << CarBuilder::BuildJson(spec).dump(1) << '\n';
        if (!f) {
            std::fprintf(stderr, "carbuilder: cannot write %s\n", file.string().c_str());
            ++failures;
            continue;
        }
        std::printf("carbuilder: wrote %s\n", file.string().c_str());
    }
    return failures == 0 ? 0 : 1;
}
