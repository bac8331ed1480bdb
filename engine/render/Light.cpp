/*
 * Light keeps one shared list of the enabled lights, in the order they were enabled, and a listed
 * light stores its own index there, so leaving the list needs no search.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/TypeBuilder.h"

namespace engine {

template <> struct EnumNames<LightType> {
    static std::vector<std::string> names() { return {"Directional", "Point", "Spot"}; }
};
template <> struct EnumNames<LightShadows> {
    static std::vector<std::string> names() { return {"None", "Hard", "Soft"}; }
};

ENGINE_REGISTER(Light) {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowStrength", &Light::shadowStrength);
}

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> r;
    return r;
}
} // namespace

// A light destroyed while enabled would otherwise stay listed as a dangling pointer.
Light::~Light() {
    if (registrySlot_ >= 0) OnDisable();
}

const std::vector<Light*>& Light::enabledLights() { return Registry(); }

void Light::OnEnable() {
    if (registrySlot_ >= 0) return;
    registrySlot_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Light::OnDisable() {
    if (registrySlot_ < 0) return;
    auto& r = Registry();
    // Erasing keeps the others in order, so every later light moves down one: removing slot 1 of 4
    // renumbers old slots 2 and 3 to 1 and 2.
    r.erase(r.begin() + registrySlot_);
    for (std::size_t i = static_cast<std::size_t>(registrySlot_); i < r.size(); ++i) r[i]->registrySlot_ = static_cast<int>(i);
    registrySlot_ = -1;
}

} // namespace engine
