#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// How Rigidbody::AddForce and AddTorque read their vector.
enum class ForceMode {
    Force,           // newtons (N·m for torque), spread over the physics step; mass matters
    Acceleration,    // m/s² (rad/s² for torque), spread over the step; mass ignored
    Impulse,         // N·s, applied at once; mass matters
    VelocityChange,  // m/s (rad/s), applied at once; mass ignored
};

// Names used in content files.
template <> struct EnumNames<ForceMode> {
    static std::vector<std::string> names() { return {"Force", "Acceleration", "Impulse", "VelocityChange"}; }
};

} // namespace engine
