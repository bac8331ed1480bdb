#pragma once

struct CarSpec;
namespace engine {
class SceneObject;
}

// Gives a built car its engine effects and paint set-up: the engine state (CarSmoke) watching
// the nodes of the engine bay, with smoke and flame effects over the bonnet; the paint slot of
// the body for the garage colour (CarCustomizer); and a see-through switch (GlassMaterial) on
// every painted panel. Run by the car builder on the finished, switched-off car tree.
class CarEffectsRig {
public:
    static void Apply(const CarSpec& spec, engine::SceneObject& car);
};
