/*
 * Picks a detail level from how much of the view's height an object fills, and keeps a list of the
 * enabled groups. OnEnable and OnDisable maintain that list, with each group remembering its own
 * slot, so that removal needs no search.
 */
#include "engine/render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"

namespace engine {

ENGINE_REGISTER(LODGroup) {
    t.Field("lods", &LODGroup::lods);
    t.Field("size", &LODGroup::size);
    t.Field("localReferencePoint", &LODGroup::localReferencePoint);
}

namespace {
std::vector<LODGroup*>& Registry() {
    static std::vector<LODGroup*> r;
    return r;
}
} // namespace

LODGroup::~LODGroup() {
    if (registrySlot_ >= 0) OnDisable();
}

const std::vector<LODGroup*>& LODGroup::enabledGroups() { return Registry(); }

void LODGroup::OnEnable() {
    if (registrySlot_ >= 0) return;
    registrySlot_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void LODGroup::OnDisable() {
    // Without the group its renderers draw as plain renderers again.
    for (const LOD& l : lods)
        for (const Ref<Renderer>& r : l.renderers)
            if (Renderer* rr = r.get()) rr->SetLodHidden(false);
    if (registrySlot_ < 0) return;
    auto& r = Registry();
    LODGroup* last = r.back();
    r[static_cast<std::size_t>(registrySlot_)] = last;
    // The last group fills the gap. If this group is itself the last, the line writes its own old
    // slot back, so the reset to -1 has to come afterwards.
    last->registrySlot_ = registrySlot_;
    r.pop_back();
    registrySlot_ = -1;
}

float LODGroup::ScreenRelativeHeight(const Camera& cam) const {
    const Vector3 s = transform()->lossyScale();
    const float extent = size * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (cam.orthographic) return extent / std::max(1e-4f, 2.0f * cam.orthographicSize);
    const float d = Vector3::Distance(transform()->TransformPoint(localReferencePoint), cam.transform()->position());
    const float halfTan = std::tan(Mathf::Clamp(cam.fieldOfView, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    return extent / std::max(1e-4f, 2.0f * d * halfTan);
}

int LODGroup::LevelFor(const Camera& cam) const {
    // Size 2 at distance 10 with a 60 degree view fills 2 / 11.55 = 0.17; a bias of 2 makes it
    // 0.35, which picks level 1 from heights 0.6, 0.3 and 0.1. Levels must be ordered from the
    // largest height down, as the first match wins.
    const float h = ScreenRelativeHeight(cam) * QualitySettings::lodBias();
    for (std::size_t i = 0; i < lods.size(); ++i)
        if (h >= lods[i].screenRelativeTransitionHeight) return static_cast<int>(i);
    return -1;
}

} // namespace engine
