#pragma once
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "game/lab/BodyLoft.h"

// Bones spread over a car body's shell: at stations about 0.4 m apart along the car, one on each
// sill, each side's middle, each shoulder, each top edge and one on the top's centre line. Every
// vertex follows its four nearest bones, weighted by inverse square distance, so a dent moves only
// the skin around the bones that were pushed.
class BodySkeleton {
public:
    struct Bone {
        std::string name;
        engine::Vector3 position;  // car body frame
    };

    explicit BodySkeleton(const BodyLoft& loft);

    const std::vector<Bone>& bones() const { return bones_; }
    // The four nearest bones of a point and their weights (summing to 1).
    engine::BoneWeight WeightsAt(const engine::Vector3& p) const;

private:
    std::vector<Bone> bones_;
};
