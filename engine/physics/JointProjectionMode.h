#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// Whether a joint that drifted beyond its projection distance is snapped back after the step.
enum class JointProjectionMode { None, PositionAndRotation };

// Names used in content files.
template <> struct EnumNames<JointProjectionMode> {
    static std::vector<std::string> names() { return {"None", "PositionAndRotation"}; }
};

} // namespace engine
