/*
 * Gives the panel kinds text names, listed in the enum's order so that position and value agree.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

// Kind of a strength-based panel.
enum class DetachablePartType { Hood, Trunk, Door, Bumper_F, Bumper_R };

template <> struct engine::EnumNames<DetachablePartType> {
    static std::vector<std::string> names() { return {"Hood", "Trunk", "Door", "Bumper_F", "Bumper_R"}; }
};
