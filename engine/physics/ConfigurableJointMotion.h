#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// Freedom of one joint axis: held in place, held within the axis limit, or free.
enum class ConfigurableJointMotion { Locked, Limited, Free };

// Names used in content files.
template <> struct EnumNames<ConfigurableJointMotion> {
    static std::vector<std::string> names() { return {"Locked", "Limited", "Free"}; }
};

} // namespace engine
