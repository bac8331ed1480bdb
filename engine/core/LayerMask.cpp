/*
 * Keeps one process-wide table of 32 layer names and turns names into indices and bit masks.
 * Lookups scan the table, and DefineLayer writes to it, so names must be defined before content
 * that uses them is read.
 */
#include "engine/core/LayerMask.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Sphere";
        n[9] = "CarBody";
        return n;
    }();
    return names;
}
} // namespace

int LayerMask::NameToLayer(const std::string& name) {
    auto& n = Names();
    // Unnamed slots hold an empty string, so without the empty test "" would match layer 3.
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && n[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : std::string(); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string> names) {
    std::uint32_t bits = 0;
    for (const auto& name : names) {
        const int l = NameToLayer(name);
        if (l < 0) Log::Warning("LayerMask: no layer named \"", name, "\"");
        else bits |= 1u << l;
    }
    return LayerMask(bits);
}

int LayerMask::DefineLayer(const std::string& name, int layer) {
    // A known name keeps its index, even when another layer was asked for.
    if (const int existing = NameToLayer(name); existing >= 0) return existing;
    auto& n = Names();
    if (layer < 0) {
        // The search starts at 10, so free slots 3, 6 and 7 are given only on request.
        for (int i = 10; i < 32 && layer < 0; ++i)
            if (n[i].empty()) layer = i;
    }
    if (layer < 0 || layer >= 32 || !n[layer].empty()) {
        Log::Error("LayerMask: cannot name layer ", layer, " \"", name, "\"");
        return -1;
    }
    n[layer] = name;
    return layer;
}

} // namespace engine
