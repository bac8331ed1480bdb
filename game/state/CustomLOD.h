#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

// Distance detail switch for scenery: of its levels (sorted by distance) it shows the farthest one
// whose distance, stretched by the quality level's detail bias, the main camera has passed.
class CustomLOD : public engine::Behaviour {
    ENGINE_COMPONENT(CustomLOD, engine::Behaviour)
public:
    struct LODLevel {
        engine::Ref<engine::SceneObject> lodObject;  // may be absent
        float distance = 0;                          // metres

        template <class V> void Fields(V& v) {
            v("lodObject", lodObject);
            v("distance", distance);
        }
    };
    std::vector<LODLevel> lodLevels;
    // The camera position source; the main camera when not set.
    engine::Ref<engine::Transform> mainCamera;

    void Start() override;
    void Update() override;

    // The level shown at distance d (m) with detail bias `bias`.
    static int LevelFor(const std::vector<LODLevel>& levels, float d, float bias);
};
