#pragma once

struct CarSpec;
namespace engine {
class SceneObject;
}

// Gives a built car the parts that come off or break in a crash: the tear-off watch on each
// wheel with a loose collider for the tyre, and the car's sway and tear-off distances. Run by the
// car builder on the finished, switched-off car tree before it is saved.
class CarPartsRig {
public:
    static void Apply(const CarSpec& spec, engine::SceneObject& car);
};
