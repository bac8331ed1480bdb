#pragma once
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

// The impact sounds every car plays, at resource path "CrashSounds". Each entry of crashSounds is
// the resource path of an audio clip. Optional tuning tells impacts apart: `sizes` gives each
// clip (same order) the range of bump sizes (impulse per kilogram of the car, m/s) it is meant
// for, and `bumpCurve` how loud a bump of a size plays (see BumpSound); without them every clip
// suits every bump and every bump plays at full volume.
class CrashSounds : public engine::Asset {
public:
    struct SizeRange {
        float min = 0;
        float max = 0;  // 0: no upper end
        template <class V> void Fields(V& v) {
            v("min", min);
            v("max", max);
        }
    };
    struct Curve {
        float minSize = 0;
        float minVolume = 1;
        float maxSize = 0;
        float maxVolume = 1;
        template <class V> void Fields(V& v) {
            v("minSize", minSize);
            v("minVolume", minVolume);
            v("maxSize", maxSize);
            v("maxVolume", maxVolume);
        }
    };
    std::vector<std::string> crashSounds;
    std::vector<SizeRange> sizes;
    Curve bumpCurve;

    template <class V> void Fields(V& v) {
        v("crashSounds", crashSounds);
        v("sizes", sizes);
        v("bumpCurve", bumpCurve);
    }
};
