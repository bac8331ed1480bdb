#pragma once
#include <string>
#include <vector>

namespace engine {

template <typename E> struct EnumNames;

// Which angular drives act: angularXDrive with angularYZDrive, or slerpDrive on all three axes.
enum class RotationDriveMode { XYAndZ, Slerp };

// Names used in content files.
template <> struct EnumNames<RotationDriveMode> {
    static std::vector<std::string> names() { return {"XYAndZ", "Slerp"}; }
};

} // namespace engine
