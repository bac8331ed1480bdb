#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// How the friction or bounciness of two touching materials combine (the higher-ranked mode of
// the two wins: Maximum > Multiply > Minimum > Average).
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

// Names used in content files.
template <> struct EnumNames<PhysicMaterialCombine> {
    static std::vector<std::string> names() { return {"Average", "Minimum", "Multiply", "Maximum"}; }
};

} // namespace engine
