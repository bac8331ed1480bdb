#include "game/lab/CarPartsRig.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/lab/CarSpec.h"
#include "game/lab/PanelMesh.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/FollowWheel.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/TheSolver.h"
#include "game/vehicle_parts/DetachableLight.h"
#include "game/vehicle_parts/DetachablePart.h"
#include "game/vehicle_parts/DetachableWheel.h"
#include "game/vehicle_parts/DetachableWindow.h"
#include "game/vehicle_parts/OpenablePart.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/vehicle/LightSource.h"
#include "packages/vehicle/WheelController.h"

using engine::SceneObject;
using engine::Vector3;
using Motion = engine::ConfigurableJointMotion;

namespace {

struct Car {
    const CarSpec& spec;
    SceneObject& root;
    engine::Rigidbody* body;
    std::vector<PostProcessJpint*> nodes;
    Vector3 containerAt;  // the node container in the car's frame
    std::vector<std::shared_ptr<engine::Mesh>>& meshes;

    Vector3 NodeAt(const PostProcessJpint& n) const { return containerAt + n.transform()->localPosition(); }

    // The node of that name, or null.
    PostProcessJpint* Named(const std::string& name) const {
        for (PostProcessJpint* n : nodes)
            if (n->gameObject()->name == name) return n;
        return nullptr;
    }

    // Nodes nearest a point of the car's frame, nearest first (ties in node order).
    std::vector<PostProcessJpint*> Nearest(const Vector3& p, std::size_t k) const {
        std::vector<PostProcessJpint*> sorted = nodes;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const PostProcessJpint* a, const PostProcessJpint* b) {
            return (NodeAt(*a) - p).sqrMagnitude() < (NodeAt(*b) - p).sqrMagnitude();
        });
        sorted.resize(std::min(k, sorted.size()));
        return sorted;
    }
};

std::shared_ptr<engine::Material> Shared(const char* path) { return engine::Resources::Load<engine::Material>(path); }

int SlotOf(const engine::Renderer& r, const std::shared_ptr<engine::Material>& m) {
    const auto& list = r.sharedMaterials();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (m && list[i] == m) return static_cast<int>(i);
    return -1;
}

void Register(Car& car, const std::shared_ptr<engine::Mesh>& mesh, const std::string& part) {
    const std::string path = "CarMeshes/" + car.spec.name + "/" + part;
    mesh->SetName(part);
    engine::Resources::Add(path, mesh);
    mesh->SetPath(path);
    car.meshes.push_back(mesh);
}

SceneObject* Child(SceneObject& parent, const std::string& name, const Vector3& at) {
    SceneObject* o = SceneObject::Create(name, parent.transform());
    o->transform()->SetLocalPosition(at);
    return o;
}

// --- Lamp units: the head lamp lenses leave the panels they were drawn on ---

void MakeLampUnits(Car& car) {
    const auto head = Shared("Materials/CarLightHead");
    std::map<bool, std::shared_ptr<engine::Mesh>> units;  // by side: right (x > 0)
    std::vector<engine::Ref<engine::Transform>> bones;
    for (auto* r : car.root.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        const int slot = SlotOf(*r, head);
        if (slot < 0 || !r->sharedMesh) continue;
        bones = r->bones;
        for (bool right : {false, true}) {
            auto part = PanelMesh::Extract(*r->sharedMesh, slot, [right](const Vector3& c) { return (c.x > 0) == right; });
            if (!part) continue;
            if (units[right]) PanelMesh::Append(*units[right], *part);
            else units[right] = part;
        }
    }
    for (auto& [right, mesh] : units) {
        const std::string name = right ? "HeadlightR" : "HeadlightL";
        Register(car, mesh, name);
        SceneObject* o = SceneObject::Create(name, car.root.transform());
        auto* r = o->AddComponent<engine::SkinnedMeshRenderer>();
        r->sharedMesh = mesh;
        r->bones = bones;
        r->SetSharedMaterials({head});
    }
}

// The glass of the body itself: windscreen in front, rear window behind, each on its own slot.
void SplitBodyGlass(Car& car) {
    SceneObject* bodyPanel = nullptr;
    for (const auto& c : car.root.children())
        if (c->name == "Body") bodyPanel = c.get();
    auto* r = bodyPanel ? bodyPanel->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
    const auto glass = Shared("Materials/Glass");
    const int slot = r ? SlotOf(*r, glass) : -1;
    if (slot < 0 || !r->sharedMesh) return;
    const float middle = (car.spec.roofFront + car.spec.roofRear) / 2;
    if (PanelMesh::Split(*r->sharedMesh, slot, [middle](const Vector3& c) { return c.z < middle; }) < 0) return;
    auto list = r->sharedMaterials();
    list.push_back(glass);
    r->SetSharedMaterials(std::move(list));
}

// --- Panels ---

enum class Kind { FrontBumper, RearBumper, Bonnet, Boot, Door, Fender, Lamp };

bool KindOf(const std::string& name, Kind& out) {
    static const std::pair<const char*, Kind> table[] = {
        {"FrontBumper", Kind::FrontBumper}, {"RearBumper", Kind::RearBumper}, {"Bonnet", Kind::Bonnet},
        {"Boot", Kind::Boot},   {"Tailgate", Kind::Boot},   {"Door", Kind::Door},
        {"Fender", Kind::Fender}, {"Headlight", Kind::Lamp}};
    for (const auto& [prefix, kind] : table)
        if (name.rfind(prefix, 0) == 0) {
            out = kind;
            return true;
        }
    return false;
}

// Bones of the panel's own under the panel, at the places of the shared bones its skin uses; the
// panel's object moves to `origin` (the skin does not move: it follows the bones).
void OwnSkin(engine::SkinnedMeshRenderer& r, const Vector3& origin) {
    SceneObject* panel = r.gameObject();
    panel->transform()->SetLocalPosition(origin);
    const std::set<int> used = PanelMesh::UsedBones(*r.sharedMesh);
    std::vector<engine::Ref<engine::Transform>> own(r.bones.size());
    engine::Transform* first = nullptr;
    for (int i : used) {
        if (i < 0 || i >= static_cast<int>(r.bones.size()) || !r.bones[static_cast<std::size_t>(i)]) continue;
        const engine::Transform* shared = r.bones[static_cast<std::size_t>(i)].get();
        SceneObject* b = Child(*panel, panel->name + "_" + shared->gameObject()->name, shared->localPosition() - origin);
        own[static_cast<std::size_t>(i)] = b->transform();
        if (!first) first = b->transform();
    }
    // Bones the skin does not use point at one it does, so none of the shared ones stays in use.
    for (auto& b : own)
        if (!b) b = first;
    r.bones = std::move(own);
    // The mesh is in the car's frame: its bounds hang on a point at the car's origin that goes
    // wherever the panel goes.
    r.rootBone = Child(*panel, panel->name + "_Root", -origin)->transform();
}

// The node whose travel decides when a panel hangs and when it tears off: behind the panel, where
// a light bump leaves it alone, a hit at town speed pushes it past the sway distance and a hard hit
// past the tear-off distance. Front stations from the nose back; `shift` moves the bumper, bonnet
// and fender carriers that many stations further back (a long nose that folds further). Names tried in order; the caller
// falls back to the node nearest the panel's weak spot.
std::vector<std::string> CarrierNodes(Kind kind, bool left, int shift) {
    static const char* const front[] = {"FrontCrush", "FrontAxle", "Bay", "Cowl"};
    auto station = [&](int i) { return std::string(front[std::clamp(i + shift, 0, 3)]); };
    const std::string side = left ? "L" : "R";
    std::vector<std::string> names;
    switch (kind) {
        // On the side of the bumper's hinge, so its hanging swing hardly moves the carrier.
        case Kind::FrontBumper: names.push_back(station(1) + "_LowL"); break;
        case Kind::RearBumper: names.push_back("RearAxle_LowL"); break;
        case Kind::Bonnet:
            names.push_back(station(1) + "_BeltC");
            names.push_back(station(1) + "_BeltL");
            break;
        case Kind::Boot: names.push_back("RearAxle_BeltC"); break;
        case Kind::Door: names.push_back("Centre_Belt" + side); break;
        case Kind::Fender: names.push_back(station(2) + "_Low" + side); break;
        // The lamp units sit in the crush zone itself, on every car.
        case Kind::Lamp: names.push_back("FrontCrush_Belt" + side); break;
    }
    return names;
}

struct Hinge {
    Vector3 anchor;  // car frame
    Vector3 axis;
    float low = 0, high = 0;  // degrees about the axis
    float swing = 5;          // degrees either way about the other two axes
};

void MakePanel(Car& car, engine::SkinnedMeshRenderer& r, Kind kind) {
    engine::Bounds b;
    if (!r.sharedMesh || !PanelMesh::BoundsOf(*r.sharedMesh, -1, b)) return;
    const Vector3 lo = b.min(), hi = b.max(), c = b.center;
    const bool left = c.x < 0;
    Vector3 origin = c, weakSpot = c;
    Hinge h{c, Vector3::right(), 0, 0, 5};
    switch (kind) {
        case Kind::FrontBumper:
        case Kind::RearBumper: {
            const float end = kind == Kind::FrontBumper ? hi.z : lo.z;
            weakSpot = {c.x, c.y, end};
            // Hangs from its left end, the right end dropping toward the road (a loose part has no
            // collider, so it must not reach through the ground).
            h = {{lo.x + 0.1f, c.y, c.z}, Vector3::forward(), -8, 8, 3};
            break;
        }
        case Kind::Bonnet:
            weakSpot = {c.x, hi.y, hi.z};
            h = {{c.x, hi.y, lo.z}, Vector3::right(), -4, 0, 2};  // hinged at the windscreen, lifts a little
            break;
        case Kind::Boot:
            weakSpot = {c.x, c.y, lo.z};
            h = {{c.x, hi.y, hi.z}, Vector3::right(), 0, 4, 2};
            break;
        case Kind::Door:
            origin = {c.x, c.y, hi.z};  // the hinge line, so the door opens about it
            h = {origin, Vector3::up(), left ? -50.0f : 0.0f, left ? 0.0f : 50.0f, 3};  // swings out
            break;
        case Kind::Fender:
        case Kind::Lamp: break;
    }
    OwnSkin(r, origin);
    SceneObject* panel = r.gameObject();

    PostProcessJpint* node = nullptr;
    for (const std::string& name : CarrierNodes(kind, left, car.spec.carrierShift))
        if (!node) node = car.Named(name);
    if (!node) node = car.Nearest(weakSpot, 1).front();
    SceneObject* carrier = Child(*panel, panel->name + "_Carrier", car.NodeAt(*node) - origin);
    carrier->AddComponent<FollowTargetJoint>()->target = node->transform();

    SceneObject* col = Child(*panel, panel->name + "_Collider", c - origin);
    col->AddComponent<engine::BoxCollider>()->SetSize(Vector3::Max(b.size(), Vector3(0.05f, 0.05f, 0.05f)));
    col->SetActive(false);

    SceneObject* holder = Child(*panel, panel->name + "_SwayJoint", {});
    holder->SetActive(false);
    auto* j = holder->AddComponent<engine::ConfigurableJoint>();
    j->connectedBody = car.body;
    j->anchor = h.anchor - origin;
    j->axis = h.axis;
    j->xMotion = j->yMotion = j->zMotion = Motion::Locked;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = Motion::Limited;
    j->lowAngularXLimit.limit = h.low;
    j->highAngularXLimit.limit = h.high;
    j->angularYLimit.limit = j->angularZLimit.limit = h.swing;

    auto* part = panel->AddComponent<DetachablePart>();
    part->col = col;
    part->cachedJoint = j;
    part->mainJoint = carrier->transform();
    // Welded parts (fenders, lamp units) never hang loose: they only break off.
    if ((kind == Kind::Fender || kind == Kind::Lamp) && !r.bones.empty()) part->mainJoints.push_back(r.bones.front());
    if (kind == Kind::Door) {
        auto* door = panel->AddComponent<OpenablePart>();
        door->rotFinish = {0, left ? -65.0f : 65.0f, 0};  // the rear edge swings out
    }
}

// --- Lamps on their lenses ---

vehicle::LightSource* Lamp(SceneObject& car, const std::string& name) {
    for (auto* l : car.GetComponentsInChildren<vehicle::LightSource>(true))
        if (l->gameObject()->name == name) return l;
    return nullptr;
}

// Each lens slot is lit by the lamps of its kind on its side; the panel carrying it cracks and
// breaks them.
void LightLenses(Car& car) {
    struct Lens {
        const char* material;
        int type;
        const char* front;  // lamp name prefix for lenses in front / behind
        const char* rear;
    };
    static const Lens lenses[] = {{"Materials/CarLightHead", 0, "HighBeam", "HighBeam"},
                                  {"Materials/CarLightTail", 1, "Brake", "Brake"},
                                  {"Materials/CarLightIndicator", 3, "IndicatorF", "IndicatorR"}};
    for (auto* r : car.root.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        for (const Lens& lens : lenses) {
            const int slot = SlotOf(*r, Shared(lens.material));
            engine::Bounds b;
            if (slot < 0 || !PanelMesh::BoundsOf(*r->sharedMesh, slot, b)) continue;
            const std::string prefix = b.center.z > 0 ? lens.front : lens.rear;
            bool any = false;
            for (const char* side : {"L", "R"}) {
                // A lens on one side lights that side's lamp; one across the middle lights both.
                const bool onSide = std::string(side) == "L" ? b.min().x < 0.05f : b.max().x > -0.05f;
                vehicle::LightSource* l = onSide ? Lamp(car.root, prefix + side) : nullptr;
                if (!l) continue;
                l->useEmission = true;
                l->lightEmission.lightType = lens.type;
                l->lightEmission.lightRenderer = r;
                l->lightEmission.materialIndex = slot;
                l->lightEmission.customCarLightShader = true;
                any = true;
            }
            if (!any) continue;
            auto* broken = r->gameObject()->AddComponent<DetachableLight>();
            broken->materialIndex = slot;
            broken->myCar = r->gameObject();
        }
    }
}

// --- Windows ---

SceneObject* GlassShower(SceneObject& window, const engine::Bounds& glass, const Vector3& at) {
    SceneObject* o = Child(window, "GlassShower", at);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->main.duration = 1;
    ps->main.loop = false;
    ps->main.startLifetime = {0.8f, 1.6f};
    ps->main.startSpeed = {0.5f, 2.5f};
    ps->main.startSize = {0.02f, 0.06f};
    ps->main.gravityModifier = 1;
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = {0, 0};
    engine::ParticleBurst burst;
    burst.count = 60;
    ps->emission.bursts = {burst};
    ps->shape.shapeType = engine::ParticleSystemShapeType::Box;
    ps->shape.boxSize = glass.size();
    ps->shape.randomDirection = true;
    ps->useAutoRandomSeed = false;  // the same shower every run
    ps->material = Shared("Materials/GlassShard");
    o->SetActive(false);
    return o;
}

void AddWindows(Car& car) {
    const auto glass = Shared("Materials/Glass");
    for (auto* r : car.root.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        const auto& list = r->sharedMaterials();
        int n = 0;
        for (std::size_t slot = 0; slot < list.size(); ++slot) {
            engine::Bounds b;
            if (list[slot] != glass || !PanelMesh::BoundsOf(*r->sharedMesh, static_cast<int>(slot), b)) continue;
            SceneObject* panel = r->gameObject();
            const Vector3 origin = panel->transform()->localPosition();
            std::string name = panel->name + "Glass";
            if (panel->name == "Body") name = b.center.z > 0 ? "Windscreen" : "RearWindow";
            else if (n++ > 0) name += std::to_string(n);
            SceneObject* o = Child(*panel, name, b.center - origin);
            auto* w = o->AddComponent<DetachableWindow>();
            w->myCar = r;
            w->materialIndex = static_cast<int>(slot);
            for (PostProcessJpint* node : car.Nearest(b.center, 3)) w->mySpheres.emplace_back(node);
            w->shatterEffect = GlassShower(*o, b, {});
        }
    }
}

// --- Wheels ---

void RigWheels(const CarSpec& s, SceneObject& car) {
    // The solver moves the wheel pivots with their nodes, so the wheels feel the dent.
    if (auto* solver = car.GetComponent<TheSolver>()) {
        solver->wheels.clear();
        for (FollowWheel* f : car.GetComponentsInChildren<FollowWheel>(true)) solver->wheels.emplace_back(f);
    }
    for (vehicle::WheelController* w : car.GetComponentsInChildren<vehicle::WheelController>(true)) {
        auto* tearOff = w->gameObject()->AddComponent<DetachableWheel>();
        tearOff->SetEnabled(false);  // on once the wheel hangs on its pivot
        tearOff->minCrashDistance = s.wheelTearOffDistance;
        if (SceneObject* tyre = w->visual.get()) {
            SceneObject* col = SceneObject::Create("LooseTyre", tyre->transform());
            col->AddComponent<engine::SphereCollider>()->SetRadius(w->radius);
            col->SetActive(false);
            tearOff->col = col;
        }
    }
}

} // namespace

void CarPartsRig::Apply(const CarSpec& s, SceneObject& root, std::vector<std::shared_ptr<engine::Mesh>>& meshes) {
    if (auto* sparkles = root.GetComponent<Sparkles>()) {
        sparkles->minSwayDistance = s.panelSwayDistance;
        sparkles->minCrashDistance = s.panelTearOffDistance;
    }
    RigWheels(s, root);
    Car car{s, root, root.GetComponent<engine::Rigidbody>(), root.GetComponentsInChildren<PostProcessJpint>(true), {}, meshes};
    if (car.nodes.empty() || !car.body) return;
    car.containerAt = car.nodes.front()->transform()->parent()->localPosition();

    MakeLampUnits(car);
    SplitBodyGlass(car);
    for (auto* r : root.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        Kind kind;
        if (KindOf(r->gameObject()->name, kind)) MakePanel(car, *r, kind);
    }
    LightLenses(car);
    AddWindows(car);
}
