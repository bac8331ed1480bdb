#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

// A light source. The first enabled directional light (RenderSettings::sun when set) is the sun:
// it lights every lit surface and casts the shadows at quality levels that have them. Point and
// spot lights light what is within their range (the nearest few per frame).
class Light : public Behaviour {
    ENGINE_COMPONENT(Light, Behaviour)
public:
    ~Light() override;

    // Registered fields.
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;     // multiplier of color, >= 0
    float range = 10.0f;        // metres (point and spot)
    float spotAngle = 30.0f;    // full cone angle in degrees (spot)
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;  // 0 (no darkening) .. 1

    static const std::vector<Light*>& enabledLights();

    void OnEnable() override;
    void OnDisable() override;

private:
    int registrySlot_ = -1;
};

} // namespace engine
