#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// Discrete tests only at step ends; the continuous modes sweep fast bodies so they do not tunnel.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Names used in content files.
template <> struct EnumNames<CollisionDetectionMode> {
    static std::vector<std::string> names() { return {"Discrete", "Continuous", "ContinuousDynamic", "ContinuousSpeculative"}; }
};

} // namespace engine
