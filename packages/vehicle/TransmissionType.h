#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

namespace vehicle {

// How a vehicle changes gear: by itself, or when the driver shifts.
enum class TransmissionType { Automatic, Manual };

} // namespace vehicle

template <> struct engine::EnumNames<vehicle::TransmissionType> {
    static std::vector<std::string> names() { return {"Automatic", "Manual"}; }
};
