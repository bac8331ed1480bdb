#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/vehicle_parts/BumpSound.h"

namespace BumpAndScrape {

// A bump sound that plays a random clip of its list per contact that began, in space (3D, 30 m
// reach, linear roll-off). A clip may be meant for a range of bump sizes only: the pick is among
// the clips whose range holds the bump (all clips when none does), so light knocks and heavy
// crunches sound different.
class BumpSoundMulti : public BumpSound {
    ENGINE_COMPONENT(BumpSoundMulti, BumpSound)
public:
    struct ClipData {
        std::shared_ptr<engine::AudioClip> Clip;
        float Volume = 1;   // times the bump's volume
        float MinSize = 0;  // smallest bump size the clip is for
        float MaxSize = 0;  // largest (0: no upper end)
        template <class V> void Fields(V& v) {
            v("Clip", Clip);
            v("Volume", Volume);
            v("MinSize", MinSize);
            v("MaxSize", MaxSize);
        }
    };
    std::vector<ClipData> Clips;
    int LastClip = -1;  // index of the clip played last

    // Plays a random clip for a contact that began (silent below volume 0.01 or without clips).
    void PublicOnCollisionEnter(const engine::Collision& collision);

private:
    int PickClip(float size);
};

} // namespace BumpAndScrape
