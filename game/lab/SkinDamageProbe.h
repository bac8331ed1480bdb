#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class SkinnedMeshRenderer;
}

// The crash lab's measure of visible damage: when added to a car (before its first frame) it
// records the skinned pose of every body of the car, and later tells how far each vertex moved
// from that undamaged place, in the car's own frame.
class SkinDamageProbe : public engine::Behaviour {
    ENGINE_COMPONENT(SkinDamageProbe, engine::Behaviour)
public:
    // One body vertex: where it was undamaged (car frame, m) and how far it is from there now.
    struct VertexMove {
        engine::Vector3 undamaged{};
        float move = 0;
    };

    // Every body vertex of the car now, against the recorded pose; panels hanging loose or torn off
    // are left out (they moved as a whole).
    std::vector<VertexMove> VertexMoves();
    // The largest of VertexMoves (m), 0 without bodies.
    float MaxVertexMove();

    void Awake() override;

private:
    struct Body {
        engine::Ref<engine::SkinnedMeshRenderer> renderer;
        std::vector<engine::Vector3> undamaged;  // car frame
    };
    std::vector<engine::Vector3> CarFrameVertices(engine::SkinnedMeshRenderer& r) const;

    std::vector<Body> bodies_;
};
