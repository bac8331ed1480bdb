#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/physics/PhysicMaterialCombine.h"

namespace engine {

// Surface settings of a collider, shared by pointer. Sound and damage code compares materials by
// identity or name. Loaded from "<path>.json" holding these fields by name.
class PhysicMaterial : public Asset {
public:
    PhysicMaterial() = default;
    explicit PhysicMaterial(std::string materialName) { SetName(std::move(materialName)); }

    float dynamicFriction = 0.6f;  // >= 0
    float staticFriction = 0.6f;   // >= 0; the solver uses one coefficient, the larger of the two
    float bounciness = 0;          // 0..1
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    template <class V> void Fields(V& v) {
        v("dynamicFriction", dynamicFriction);
        v("staticFriction", staticFriction);
        v("bounciness", bounciness);
        v("frictionCombine", frictionCombine);
        v("bounceCombine", bounceCombine);
    }

    // Combines two values by the stronger of the two modes.
    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

} // namespace engine
