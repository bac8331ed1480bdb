#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;

// One level of detail: drawn while the object covers at least this share of the screen height.
struct LOD {
    float screenRelativeTransitionHeight = 0.5f;  // 0..1
    std::vector<Ref<Renderer>> renderers;
    template <class V> void Fields(V& v) {
        v("screenRelativeTransitionHeight", screenRelativeTransitionHeight);
        v("renderers", renderers);
    }
};

// Switches between detail levels by how tall the object looks to each camera: level i draws
// while the object's screen height share, times the quality level's level-of-detail bias, is at
// least its transition height (levels finest first); below the last level nothing draws.
// Renderers of the other levels are neither drawn nor visible for that camera.
class LODGroup : public Behaviour {
    ENGINE_COMPONENT(LODGroup, Behaviour)
public:
    ~LODGroup() override;

    // Registered fields.
    std::vector<LOD> lods;          // finest first, transition heights decreasing
    float size = 1.0f;              // metres, the object's extent (times its largest scale)
    Vector3 localReferencePoint{};  // where distance is measured from, object space

    // The level the camera shows now: 0..lods.size()-1, or -1 for none.
    int LevelFor(const Camera& camera) const;
    // The object's share of the camera's screen height (before the bias).
    float ScreenRelativeHeight(const Camera& camera) const;

    static const std::vector<LODGroup*>& enabledGroups();
    void OnEnable() override;
    void OnDisable() override;

private:
    int registrySlot_ = -1;
};

} // namespace engine
