#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Renderer;
}

// The car's paint and self-collision set-up. When created it tells the physics engine to ignore
// collisions between every pair of the car's own colliders, so nothing of one car collides with
// anything else of the same car. Before its first frame it paints the body with the session's
// colour (traffic cars with a random catalogue colour).
class CarCustomizer : public engine::Behaviour {
    ENGINE_COMPONENT(CarCustomizer, engine::Behaviour)
public:
    bool ignoreColor = false;  // keep the template's paint
    float respawnDelta = 1;    // lift in metres when the car is put upright
    engine::Ref<engine::Renderer> myCar;  // body renderer
    int bodyIndex = 0;         // slot of the paint material on the body renderer

    // Without a body renderer set, every slot of the car's renderers holding a material of this
    // name is the paint.
    static inline std::string paintMaterialName = "CarPaint";

    void Awake() override;
    void Start() override;

    // Paints again with the session's colour (the garage calls it when the colour changes).
    void RepaintMe();
    // A random catalogue colour.
    void PublicRandomizeColor();
    // A random catalogue colour, for traffic cars only.
    void RandomizeColor();

private:
    void Paint(int colorIndex);
    bool IsTraffic() const;
};
