#pragma once
#include "engine/core/Component.h"

namespace engine {

// Screen effects after a camera drew the scene: exposure, bloom of bright parts and tone mapping
// from the renderer's high range to the screen. A camera uses the enabled volume on its own
// object, else the first enabled global one; quality levels without post-processing skip it.
class PostProcessVolume : public Behaviour {
    ENGINE_COMPONENT(PostProcessVolume, Behaviour)
public:
    // Registered fields.
    bool isGlobal = false;
    float exposure = 1.0f;          // linear multiplier before tone mapping
    bool bloom = true;
    float bloomIntensity = 0.6f;
    float bloomThreshold = 1.0f;    // linear brightness where bloom begins
    bool toneMapping = true;        // filmic curve (off: plain clamp)
    float saturation = 1.0f;
    float vignette = 0.2f;          // 0 .. 1

    ~PostProcessVolume() override;

    // The volume that applies to a camera's object, or null.
    static PostProcessVolume* For(const class SceneObject& cameraObject);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

} // namespace engine
