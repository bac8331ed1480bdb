/*
 * Registers the volume's settings as fields and keeps a shared list of enabled volumes, from which
 * For picks one for a camera object.
 */
#include "engine/render/PostProcessVolume.h"

#include <algorithm>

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

namespace {
// Enabled volumes in the order they were enabled.
std::vector<PostProcessVolume*>& Enabled() {
    static std::vector<PostProcessVolume*> v;
    return v;
}
} // namespace

// The list holds raw pointers, so a volume destroyed while registered must leave it, or For would
// read freed memory.
PostProcessVolume::~PostProcessVolume() {
    if (registered_) OnDisable();
}

void PostProcessVolume::OnEnable() {
    // Keeps each volume in the list at most once.
    if (registered_) return;
    registered_ = true;
    Enabled().push_back(this);
}

void PostProcessVolume::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    auto& v = Enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

PostProcessVolume* PostProcessVolume::For(const SceneObject& cameraObject) {
    // A volume on the camera's own object wins, global or not.
    for (PostProcessVolume* v : Enabled())
        if (v->gameObject() == &cameraObject) return v;
    // Among global volumes the earliest enabled wins; disabling and re-enabling one moves it to
    // the back.
    for (PostProcessVolume* v : Enabled())
        if (v->isGlobal) return v;
    return nullptr;
}

} // namespace engine
