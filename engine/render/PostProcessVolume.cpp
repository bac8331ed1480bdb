#include "engine/render/PostProcessVolume.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(PostProcessVolume) {
    t.Field("isGlobal", &PostProcessVolume::isGlobal);
    t.Field("exposure", &PostProcessVolume::exposure);
    t.Field("bloom", &PostProcessVolume::bloom);
    t.Field("bloomIntensity", &PostProcessVolume::bloomIntensity);
    t.Field("bloomThreshold", &PostProcessVolume::bloomThreshold);
    t.Field("toneMapping", &PostProcessVolume::toneMapping);
    t.Field("saturation", &PostProcessVolume::saturation);
    t.Field("vignette", &PostProcessVolume::vignette);
}

PostProcessVolume* PostProcessVolume::For(const SceneObject& cameraObject) {
    for (PostProcessVolume* v : cameraObject.GetComponents<PostProcessVolume>())
        if (v->isActiveAndEnabled()) return v;
    for (PostProcessVolume* v : SceneObject::FindObjectsOfType<PostProcessVolume>())
        if (v->isGlobal && v->isActiveAndEnabled()) return v;
    return nullptr;
}

} // namespace engine
