#pragma once
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

// The impact sounds every car plays, at resource path "CrashSounds". Each entry is the resource
// path of an audio clip.
class CrashSounds : public engine::Asset {
public:
    std::vector<std::string> crashSounds;

    template <class V> void Fields(V& v) { v("crashSounds", crashSounds); }
};
