/*
 * Compares the posed vertices of a car's skinned bodies with a baseline taken in Awake. Both poses
 * are brought into the car's own frame, so driving or turning the whole car adds nothing. A later
 * query bakes the bodies again, which makes it a fresh measurement rather than a cached one.
 */
#include "game/lab/SkinDamageProbe.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/vehicle_parts/DetachablePart.h"

using engine::Vector3;

ENGINE_REGISTER(SkinDamageProbe) {}

std::vector<Vector3> SkinDamageProbe::CarFrameVertices(engine::SkinnedMeshRenderer& r) const {
    engine::Mesh baked;
    r.BakeMesh(baked);
    std::vector<Vector3> out = baked.vertices();
    // Baked in the renderer's own space; into the car's frame, which all bodies share.
    const engine::Transform* car = transform();
    const engine::Transform* own = r.transform();
    for (Vector3& v : out) v = car->InverseTransformPoint(own->TransformPoint(v));
    return out;
}

void SkinDamageProbe::Awake() {
    // Starting empty keeps a repeated call from listing bodies twice.
    bodies_.clear();
    for (engine::SkinnedMeshRenderer* r : gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        bodies_.push_back({r, CarFrameVertices(*r)});
}

std::vector<SkinDamageProbe::VertexMove> SkinDamageProbe::VertexMoves() {
    std::vector<VertexMove> out;
    for (const Body& b : bodies_) {
        engine::SkinnedMeshRenderer* r = b.renderer.get();
        if (!r) continue;
        // A panel hanging loose or torn off moves as a whole: that is not a dent.
        if (const auto* part = r->GetComponent<DetachablePart>(); part && part->swayed) continue;
        const std::vector<Vector3> now = CarFrameVertices(*r);
        // Vertices are paired by index, up to the shorter list. One recorded at (1, 0, 0) and now
        // at (1, 0.3, 0.4) gives a move of 0.5.
        for (std::size_t i = 0; i < b.undamaged.size() && i < now.size(); ++i)
            out.push_back({b.undamaged[i], Vector3::Distance(now[i], b.undamaged[i])});
    }
    return out;
}

float SkinDamageProbe::MaxVertexMove() {
    float m = 0;
    for (const VertexMove& v : VertexMoves()) m = std::max(m, v.move);
    return m;
}
