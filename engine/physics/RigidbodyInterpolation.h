#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// What the rendered placement of a body shows between physics steps.
enum class RigidbodyInterpolation {
    None,         // the pose of the last step
    Interpolate,  // between the last two steps, one step behind
    Extrapolate,  // the last pose carried forward by the velocity
};

// Names used in content files.
template <> struct EnumNames<RigidbodyInterpolation> {
    static std::vector<std::string> names() { return {"None", "Interpolate", "Extrapolate"}; }
};

} // namespace engine
