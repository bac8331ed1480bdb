#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class Renderer;
}

// The car's paint and self-collision set-up. When created it tells the physics engine to ignore
// collisions between every pair of the car's own colliders, so nothing of one car collides with
// anything else of the same car. Before the first frame it paints the body with the colour
// chosen in the garage (traffic cars: a random catalogue colour), on a paint material of the
// car's own that every panel drawing the template's paint shares.
class CarCustomizer : public engine::Behaviour {
    ENGINE_COMPONENT(CarCustomizer, engine::Behaviour)
public:
    bool ignoreColor = false;                 // keep the template's paint
    float respawnDelta = 1;                   // lift in metres when the car is put upright
    engine::Ref<engine::Renderer> myCar;      // the body renderer
    int bodyIndex = 0;                        // slot of the paint material on myCar

    // Paints again with the chosen colour (the garage, when the colour changes).
    void RepaintMe();
    // A random catalogue colour.
    void PublicRandomizeColor();
    // A random catalogue colour, for traffic cars only.
    void RandomizeColor();
    // Paints the body with catalogue colour `index`; false (logged, paint kept) when the
    // catalogue has no such colour or the car has no paint slot.
    bool SetColor(int index);
    // The car's own paint material (null until painted).
    const std::shared_ptr<engine::Material>& paint() const { return paint_; }

    void Awake() override;
    void Start() override;

private:
    bool IsTraffic() const;
    engine::Material* OwnPaint();

    std::shared_ptr<engine::Material> paint_;
};
