#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

// The views of the vehicle camera: chase (TPS), mounted on the car (FPS), by a wheel, the car
// kit's roadside (FIXED) and film (CINEMATIC) rigs, top-down, and three modes in which other
// components move the rig (FLY, GAMEOVER, GARAGE).
enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5, FLY = 6, GAMEOVER = 7, GARAGE = 8 };

template <> struct engine::EnumNames<CameraMode> {
    static std::vector<std::string> names() {
        return {"TPS", "FPS", "WHEEL", "FIXED", "CINEMATIC", "TOP", "FLY", "GAMEOVER", "GARAGE"};
    }
};
