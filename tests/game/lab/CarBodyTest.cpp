// The catalogue cars' generated bodies: panels of their own with paint, glass, lamps and trim, a
// few thousand vertices on bones spread over the shell, the same mesh every build, and a dent that
// stays where the bones were pushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/lab/BodyLoft.h"
#include "game/lab/CarBuilder.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Reports a failure with EXPECT, because a fatal ASSERT cannot be used in a function that returns
// a value, and gives back null for the caller to stop on. The car stands unrotated at the origin,
// so world positions equal positions in the car's own frame; the dent test relies on that.
SceneObject* Spawn(const std::string& name) {
    auto tmpl = Resources::Load<Template>("CarTemplates/" + name);
    EXPECT_TRUE(tmpl) << name;
    if (!tmpl) return nullptr;
    return SceneObject::Instantiate(*tmpl, Vector3::zero(), Quaternion::identity());
}

} // namespace

class CarBody : public EngineFixture {};

TEST_F(CarBody, EveryCatalogueCarHasItsPanelsSurfacesAndBones) {
    for (const std::string& name : CarBuilder::PresetNames()) {
        SceneObject* car = Spawn(name);
        ASSERT_NE(car, nullptr);
        CarSpec spec;
        ASSERT_TRUE(CarBuilder::Preset(name, spec));
        // The spec's doors stand for one side: fewer than two entries means a single door each
        // side, named DoorL and DoorR, otherwise front and rear pairs are expected.
        const bool twoDoors = spec.body.doors.size() < 2;
        std::vector<std::string> panels = {"Body", "Bonnet", spec.body.tailgate ? "Tailgate" : "Boot", "FrontBumper",
                                           "RearBumper", "FenderFL", "FenderFR"};
        for (const char* d : twoDoors ? std::vector<const char*>{"DoorL", "DoorR"}
                                      : std::vector<const char*>{"DoorFL", "DoorFR", "DoorRL", "DoorRR"})
            panels.push_back(d);
        const Transform* skeleton = car->transform()->Find("Skeleton");
        ASSERT_NE(skeleton, nullptr) << name;
        EXPECT_GE(skeleton->childCount(), 80) << name;
        int vertices = 0;
        std::set<std::string> materials;
        for (const std::string& p : panels) {
            const Transform* t = car->transform()->Find(p);
            ASSERT_NE(t, nullptr) << name << " has no " << p;
            auto* r = t->gameObject()->GetComponent<SkinnedMeshRenderer>();
            ASSERT_NE(r, nullptr) << name << "/" << p;
            ASSERT_TRUE(r->sharedMesh) << name << "/" << p;
            // Each panel must list the whole skeleton, not just the bones near it. The next checks
            // want one weight entry per vertex and one material per submesh.
            EXPECT_EQ(r->bones.size(), static_cast<std::size_t>(skeleton->childCount())) << name << "/" << p;
            EXPECT_EQ(r->sharedMesh->boneWeights().size(), static_cast<std::size_t>(r->sharedMesh->vertexCount()));
            EXPECT_EQ(r->materialCount(), r->sharedMesh->subMeshCount()) << name << "/" << p;
            vertices += r->sharedMesh->vertexCount();
            // A car's own copy of a lamp or glass material ("CarLightTail (Instance)") counts as
            // the material it copies.
            for (const auto& m : r->sharedMaterials()) {
                std::string path = m ? m->path() : "";
                // A name without the suffix stays whole, since find then returns npos and substr
                // runs to the end. A missing material adds an empty string, which matches none of
                // the names looked for.
                if (m && path.empty()) path = "Materials/" + m->name().substr(0, m->name().find(" (Instance)"));
                materials.insert(path);
            }
        }
        // The bounds hold for the listed panels together; the wheels' meshes are not counted.
        EXPECT_GE(vertices, 3000) << name;
        EXPECT_LE(vertices, 9000) << name;
        for (const char* m : {"Materials/CarPaint", "Materials/Glass", "Materials/CarLightHead", "Materials/CarLightTail",
                              "Materials/CarLightIndicator", "Materials/Trim"})
            EXPECT_TRUE(materials.count(m)) << name << " has no " << m;
        // Each wheel carries a tyre.
        for (const char* w : {"WheelFL/Visual/Tyre", "WheelFR/Visual/Tyre", "WheelRL/Visual/Tyre", "WheelRR/Visual/Tyre"}) {
            const Transform* t = car->transform()->Find(w);
            ASSERT_NE(t, nullptr) << name << " has no " << w;
            EXPECT_TRUE(t->gameObject()->GetComponent<MeshFilter>()->sharedMesh()) << name << "/" << w;
        }
        SceneObject::DestroyImmediate(car);
    }
}

TEST_F(CarBody, PushedFrontBonesDentTheFrontOnly) {
    SceneObject* car = Spawn("Sedan");
    ASSERT_NE(car, nullptr);
    std::vector<SkinnedMeshRenderer*> renderers = car->GetComponentsInChildren<SkinnedMeshRenderer>();
    ASSERT_FALSE(renderers.empty());
    std::vector<std::vector<Vector3>> before;
    // These are copies, so the positions before the push remain for comparison once the bones have
    // moved.
    for (SkinnedMeshRenderer* r : renderers) before.push_back(r->SkinnedWorldVertices());
    // The right front corner's bones pushed 0.3 m back.
    Transform* skeleton = car->transform()->Find("Skeleton");
    ASSERT_NE(skeleton, nullptr);
    const float front = 4.55f / 2;
    for (int i = 0; i < skeleton->childCount(); ++i) {
        Transform* b = skeleton->GetChild(i);
        const Vector3 p = b->localPosition();
        // With front at 2.275, the bones beyond z 1.775 and right of x 0.3 move.
        if (p.z > front - 0.5f && p.x > 0.3f) b->SetLocalPosition(p + Vector3(0, 0, -0.3f));
    }
    float cornerMove = 0, rearMove = 0, leftMove = 0;
    for (std::size_t k = 0; k < renderers.size(); ++k) {
        const std::vector<Vector3>& after = renderers[k]->SkinnedWorldVertices();
        // Vertices are paired by index, so a different count would make the comparison meaningless
        // and could read out of range.
        ASSERT_EQ(after.size(), before[k].size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Regions are picked by the position before the push, so a vertex shoved out of the
            // corner still counts there.
            const Vector3& p = before[k][i];
            const float moved = Vector3::Distance(after[i], p);
            // The corner is taken tighter than the pushed region, z above 2.075 and x above 0.6,
            // so its vertices lie well among the moved bones; over 0.2 of the 0.3 m push must
            // arrive.
            if (p.z > front - 0.2f && p.x > 0.6f) cornerMove = std::max(cornerMove, moved);
            if (p.z < 0) rearMove = std::max(rearMove, moved);
            // This takes in the left front too, where a little of the push may blend across, hence
            // 5 cm allowed against almost nothing at the rear.
            if (p.x < -0.3f) leftMove = std::max(leftMove, moved);
        }
    }
    EXPECT_GT(cornerMove, 0.2f) << "the corner follows its bones";
    EXPECT_LT(rearMove, 1e-4f) << "the rear half stays where it was";
    EXPECT_LT(leftMove, 0.05f) << "the left side barely moves";
}

TEST_F(CarBody, LoftRingsKeepTheirBandsAndMirror) {
    CarSpec spec;
    ASSERT_TRUE(CarBuilder::Preset("Pickup", spec));
    const BodyLoft loft(spec.body, spec.groundToOrigin);
    for (float z : loft.stations()) {
        const std::vector<Vector3> ring = loft.Ring(z);
        ASSERT_EQ(static_cast<int>(ring.size()), BodyLoft::kRing);
        for (int j = 0; j < BodyLoft::kRing; ++j) {
            const Vector3& a = ring[j];
            // Points pair up from the ends inward, first with last. A point paired with itself
            // must have x near 0 to equal its own negative.
            const Vector3& b = ring[BodyLoft::kRing - 1 - j];
            EXPECT_NEAR(a.x, -b.x, 1e-5f);
            EXPECT_NEAR(a.y, b.y, 1e-5f);
            // Ring heights count from the car's origin while Top, Floor and sill count from the
            // ground, so groundToOrigin is added before each comparison.
            EXPECT_LE(a.y + spec.groundToOrigin, loft.Top(z) + 1e-4f) << z;
            EXPECT_GE(a.y + spec.groundToOrigin, spec.body.sill - 1e-4f) << z;
        }
        // Over the bed the top's centre lies on the bed floor, elsewhere on the top line.
        const float centre = ring[BodyLoft::kHalf].y + spec.groundToOrigin;
        // Stations with a share between 0 and 1 are left out of both checks, so the centre's
        // height in the transition is bound only by the ring limits above.
        if (loft.BedShare(z) >= 1) {
            EXPECT_NEAR(centre, loft.Floor(z), 1e-4f) << z;
        }
        if (loft.BedShare(z) <= 0) {
            EXPECT_NEAR(centre, loft.Top(z), 1e-4f) << z;
        }
    }
}
