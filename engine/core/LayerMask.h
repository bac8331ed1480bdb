#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

// Named layers 0..31 and masks over them. Built in: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI", 8 "Sphere", 9 "CarBody"; content may add more.
class LayerMask {
public:
    std::uint32_t value = 0xffffffffu;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u) != 0; }

    // Layer index of a name, or -1 when no layer has it.
    static int NameToLayer(const std::string& name);
    // Name of a layer, or "" when unnamed or out of range.
    static std::string LayerToName(int layer);
    // Mask of the named layers (unknown names are skipped with a warning).
    static LayerMask GetMask(std::initializer_list<std::string> names);
    // Names a free or given layer; returns its index, or -1 when out of range or taken by another name.
    static int DefineLayer(const std::string& name, int layer = -1);
    static constexpr LayerMask Everything() { return LayerMask(0xffffffffu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
};

} // namespace engine
