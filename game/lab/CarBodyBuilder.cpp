/*
 * Turns a car's spec into scene objects: bones, one skinned mesh per body panel, tyres and a paint
 * colour. Build lofts the shell, then sorts its faces by panel and surface and copies the vertices
 * each panel uses into a mesh of its own. AddTyres needs the vehicle controller and its wheels to
 * be on the car already, and Paint works on the renderers that Build made.
 */
#include "game/lab/CarBodyBuilder.h"

#include <cmath>
#include <map>

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/lab/BodyLoft.h"
#include "game/lab/BodyShell.h"
#include "game/lab/BodySkeleton.h"
#include "game/lab/WheelMesh.h"
#include "packages/vehicle/VehicleController.h"

using engine::Vector3;

namespace {

// Positions to a tenth of a millimetre, normals to a thousandth: the files stay small.
float Round(float f, float step) { return std::round(f / step) * step; }
Vector3 Round(const Vector3& v, float step) { return {Round(v.x, step), Round(v.y, step), Round(v.z, step)}; }

std::string MeshPath(const CarSpec& s, const std::string& part) { return "CarMeshes/" + s.name + "/" + part; }

// The mesh is named after the last part of its path, so "CarMeshes/Hatch/Wheel" gives "Wheel".
std::shared_ptr<engine::Mesh> Register(std::shared_ptr<engine::Mesh> mesh, const std::string& path) {
    mesh->SetName(path.substr(path.rfind('/') + 1));
    engine::Resources::Add(path, mesh);
    mesh->SetPath(path);
    return mesh;
}

std::shared_ptr<engine::Material> MaterialOf(BodyPart::Surface s) {
    return engine::Resources::Load<engine::Material>(BodyPart::MaterialPath(s));
}

} // namespace

void CarBodyBuilder::Build(const CarSpec& s, engine::SceneObject& car, std::vector<std::shared_ptr<engine::Mesh>>& meshes) {
    const BodyLoft loft(s.body, s.groundToOrigin);
    const float hl = s.length / 2;
    std::vector<BodyShell::Wheel> wheels;
    // The axles sit 0.65 m in from each end, 1.625 m from the centre on a 4.55 m car. CarBuilder
    // places the wheels by the same figure, so change both together or the arches miss the wheels.
    // The centre's height equals the radius because the wheel stands on the ground.
    for (float z : {hl - 0.65f, -(hl - 0.65f)}) wheels.push_back({z, s.vehicle.wheelRadius, s.vehicle.wheelRadius});
    const BodyShell shell(loft, wheels);
    const BodySkeleton skeleton(loft);

    engine::SceneObject* root = engine::SceneObject::Create("Skeleton", car.transform());
    std::vector<engine::Ref<engine::Transform>> bones;
    std::vector<engine::Matrix4x4> bindposes;
    // Bones and bind poses are added in the skeleton's own order, since the vertex weights index
    // into both lists.
    for (const BodySkeleton::Bone& b : skeleton.bones()) {
        engine::SceneObject* o = engine::SceneObject::Create(b.name, root->transform());
        o->transform()->SetLocalPosition(b.position);
        bones.emplace_back(o->transform());
        // The panels sit at the car's origin, so a bone's bind pose undoes its own placement.
        bindposes.push_back(engine::Matrix4x4::Translate(-b.position));
    }

    // Faces per panel, then per surface.
    using Panel = BodyPart::Panel;
    using Surface = BodyPart::Surface;
    // The pointers refer into the shell's face list, which must outlive this map. Ordered maps
    // also give panels and submeshes the same order on each build.
    std::map<Panel, std::map<Surface, std::vector<const BodyShell::Face*>>> panels;
    for (const BodyShell::Face& f : shell.faces()) panels[f.part.panel][f.part.surface].push_back(&f);

    const bool twoDoors = s.body.doors.size() < 2;
    for (const auto& [panel, surfaces] : panels) {
        const std::string name = BodyPart::PanelName(panel, s.body.tailgate, twoDoors);
        // Shared by all surfaces of the panel, so a vertex on the border of paint and glass is
        // stored once. One on the border of two panels is copied into both.
        std::map<int, int> local;  // shell vertex → panel vertex
        std::vector<Vector3> v, n;
        std::vector<engine::BoneWeight> w;
        std::vector<std::shared_ptr<engine::Material>> materials;
        std::vector<std::vector<int>> subs;
        for (const auto& [surface, faces] : surfaces) {
            std::vector<int> tris;
            for (const BodyShell::Face* f : faces)
                for (int id : f->v) {
                    // The next free index is inserted only if the shell vertex is new to this
                    // panel; otherwise the earlier index comes back.
                    auto [it, fresh] = local.try_emplace(id, static_cast<int>(v.size()));
                    if (fresh) {
                        v.push_back(Round(shell.vertices()[id], 1e-4f));
                        // Normals come from the whole shell, not from this panel's faces, so both
                        // copies of a border vertex match and the joint shows no crease.
                        n.push_back(Round(shell.normals()[id], 1e-3f));
                        // Weights depend on position alone, so copies in neighbouring panels
                        // follow the same bones and the panels stay joined as the bones move.
                        w.push_back(skeleton.WeightsAt(shell.vertices()[id]));
                    }
                    tris.push_back(it->second);
                }
            // Triangles and material are added in step: submesh k is drawn with material k.
            subs.push_back(std::move(tris));
            materials.push_back(MaterialOf(surface));
        }
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(n);
        mesh->SetBoneWeights(w);
        mesh->SetBindposes(bindposes);
        for (std::size_t k = 0; k < subs.size(); ++k) mesh->SetTriangles(subs[k], static_cast<int>(k));
        mesh->RecalculateBounds();
        meshes.push_back(Register(mesh, MeshPath(s, name)));

        engine::SceneObject* o = engine::SceneObject::Create(name, car.transform());
        auto* r = o->AddComponent<engine::SkinnedMeshRenderer>();
        r->sharedMesh = mesh;
        r->bones = bones;
        r->rootBone = root->transform();
        r->SetSharedMaterials(std::move(materials));
    }
}

void CarBodyBuilder::AddTyres(const CarSpec& s, engine::SceneObject& car, std::vector<std::shared_ptr<engine::Mesh>>& meshes) {
    auto* vc = car.GetComponent<vehicle::VehicleController>();
    // A car without a vehicle controller, such as one that is not drivable, gets no tyres and no
    // wheel mesh.
    if (!vc) return;
    std::shared_ptr<engine::Mesh> mesh = WheelMesh::Build(s.vehicle.wheelRadius, s.vehicle.wheelWidth);
    std::vector<Vector3> v = mesh->vertices(), n = mesh->normals();
    for (Vector3& p : v) p = Round(p, 1e-4f);
    for (Vector3& p : n) p = Round(p, 1e-3f);
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(n);
    meshes.push_back(Register(mesh, MeshPath(s, "Wheel")));
    const std::vector<std::shared_ptr<engine::Material>> materials = {
        engine::Resources::Load<engine::Material>("Materials/Tyre"), engine::Resources::Load<engine::Material>("Materials/Rim"),
        MaterialOf(BodyPart::Surface::Trim)};
    for (const auto& ref : vc->wheels) {
        vehicle::WheelController* wheel = ref.get();
        engine::SceneObject* visual = wheel ? wheel->visual.get() : nullptr;
        if (!visual) continue;
        engine::SceneObject* o = engine::SceneObject::Create("Tyre", visual->transform());
        // The rim faces out: as built on the left, turned round on the right.
        if (wheel->transform()->localPosition().x > 0) o->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 180, 0));
        // All wheels share the one mesh, so only the object's rotation tells left from right.
        o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        o->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(materials);
    }
}

// The copy is made at the first paint material found and reused for the rest, so all panels end up
// sharing one material. A car with no such material keeps its lists as they were.
void CarBodyBuilder::Paint(engine::SceneObject& car, const engine::Color& colour) {
    std::shared_ptr<engine::Material> paint;
    for (engine::SkinnedMeshRenderer* r : car.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        std::vector<std::shared_ptr<engine::Material>> list = r->sharedMaterials();
        for (auto& m : list) {
            // Empty slots and materials without a shader are passed over; glass, lamps and trim
            // are kept because their shader has another name.
            if (!m || !m->shader() || m->shader()->name() != "Crumple/CarPaint") continue;
            if (!paint) {
                paint = engine::Material::Instantiate(*m);
                paint->SetColor(colour);
            }
            m = paint;
        }
        r->SetSharedMaterials(std::move(list));
    }
}
