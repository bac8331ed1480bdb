#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

// What came off or broke on one car, by object name: panels that sway or tore off (a torn-off
// panel also counts as swayed), lamps cracked and broken, windows cracked and shattered, wheels
// lost. Panels falling free are found through the car they came from.
struct PartsReport {
    std::vector<std::string> swayed;
    std::vector<std::string> detached;
    std::vector<std::string> lightsCracked;
    std::vector<std::string> lightsBroken;
    std::vector<std::string> windowsCracked;   // cracked and not shattered
    std::vector<std::string> windowsBroken;    // shattered
    std::vector<std::string> wheelsLost;

    // The car's parts right now (names sorted, so two runs compare as they are).
    static PartsReport Of(const engine::SceneObject& car);
    nlohmann::json ToJson() const;
    // One line: "swayed 2, detached 1, lights 1/2, windows 0/1, wheels 0" (cracked/broken).
    std::string Summary() const;
};
