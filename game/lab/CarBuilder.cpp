#include "game/lab/CarBuilder.h"
#include "game/lab/CarSkin.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ObjectSerializer.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/assets/FieldCodec.h"
#include "engine/core/SerializationContext.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/lab/CarBodyBuilder.h"
#include "game/lab/CarBodyPresets.h"
#include "game/lab/CarEffectsRig.h"
#include "game/lab/CarPartsRig.h"
#include "game/softbody/BeamSolver.h"
#include "game/softbody/FollowWheel.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/TheSolver.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/vehicle/VehicleAssembler.h"
#include "packages/vehicle/VehicleController.h"

using engine::Vector3;

std::vector<std::string> CarBuilder::PresetNames() { return {"Hatch", "Sedan", "Pickup", "Coupe"}; }

bool CarBuilder::Preset(const std::string& name, CarSpec& out) {
    CarSpec s;
    s.name = name;
    vehicle::VehicleSetup& v = s.vehicle;
    if (name == "Hatch") {
        // The defaults: a small five-door.
        v.peakTorque = 175;
        v.revLimiterRpm = 6300;
        v.finalGearRatio = 4.3f;
        v.aerodynamicDrag = 0.95f;
    } else if (name == "Sedan") {
        s.length = 4.55f;
        s.width = 1.78f;
        s.height = 1.45f;
        s.roofFront = 0.55f;
        s.roofRear = -0.95f;
        s.bodyMass = 1350;
        // Its axle row goes in a quarter of a metre in a 10 m/s head-on.
        s.engineFireDent = 0.32f;
        v.peakTorque = 235;
        v.revLimiterRpm = 6200;
        v.wheelRadius = 0.32f;
        v.springStiffness = 41000;
        v.damperStiffness = 3300;
        v.forwardGears = {3.3f, 1.95f, 1.35f, 1.03f, 0.82f};
        v.finalGearRatio = 3.9f;
        v.aerodynamicDrag = 0.85f;
        v.brakeTorque = 2800;
    } else if (name == "Pickup") {
        s.length = 5.1f;
        s.width = 1.85f;
        s.height = 1.75f;
        s.groundToOrigin = 0.7f;
        s.beltHeight = 1.0f;
        s.bumperHeight = 0.45f;
        s.roofFront = 0.9f;
        s.roofRear = -0.2f;
        s.bodyMass = 1700;
        // The long nose folds a node station further than the others' before its parts give.
        s.carrierShift = 1;
        s.wheelTearOffDistance = 0.45f;
        // The heavy nose drives its axle row in 0.2-0.25 m at 15 m/s, 0.45 m and more at 30 m/s.
        s.engineFireDent = 0.35f;
        v.drive = vehicle::VehicleSetup::DriveType::AllWheelDrive;
        v.peakTorque = 380;
        v.revLimiterRpm = 5200;
        v.wheelRadius = 0.38f;
        v.wheelInertia = 1.8f;
        v.springLength = 0.28f;
        v.springStiffness = 52000;
        v.damperStiffness = 4600;
        v.forwardGears = {3.8f, 2.2f, 1.45f, 1.0f, 0.78f};
        v.finalGearRatio = 3.7f;
        v.aerodynamicDrag = 1.6f;
        v.brakeTorque = 4000;
    } else if (name == "Coupe") {
        s.length = 4.3f;
        s.width = 1.8f;
        s.height = 1.3f;
        s.groundToOrigin = 0.55f;
        s.beltHeight = 0.72f;
        s.bumperHeight = 0.3f;
        s.roofFront = 0.3f;
        s.roofRear = -0.9f;
        s.bodyMass = 1250;
        s.engineFireDent = 0.26f;
        v.drive = vehicle::VehicleSetup::DriveType::RearWheelDrive;
        v.peakTorque = 330;
        v.revLimiterRpm = 7200;
        v.wheelRadius = 0.32f;
        v.springStiffness = 46000;
        v.damperStiffness = 3800;
        v.grip = 1.1f;
        v.forwardGears = {3.1f, 2.05f, 1.5f, 1.17f, 0.95f, 0.8f};
        v.finalGearRatio = 3.6f;
        v.aerodynamicDrag = 0.78f;
        v.brakeTorque = 3300;
    } else {
        engine::Log::Error("CarBuilder: no car called \"", name, "\"");
        return false;
    }
    CarBodyPresets::Shape(name, s.body);
    // The nodes' pull grows with the body they must stop, so every car dents alike.
    s.jointSpring *= s.bodyMass / 1200.0f;
    out = s;
    return true;
}

namespace {

struct NodePlan {
    std::string name;
    Vector3 pos;  // node-local (container frame)
};

// Node-local y of a height above the ground.
float NodeY(const CarSpec& s, float heightAboveGround) {
    return heightAboveGround - s.groundToOrigin + PostProcessJpint::kContainerDrop;
}

// Rows of nodes over the shell, front to back: bumpers (three low, two high), the stations
// along the body (sill and belt line each side, with a centre at the crush rows and the axles: the
// engine bay and the boot), three roof rows. The front is five rows deep ahead of the cowl and
// the rear three ahead of the rear axle, at uneven spacings, so beams of many lengths yield one
// after the other as a crumple goes deeper: the harder the hit, the deeper the dent.
std::vector<NodePlan> PlanNodes(const CarSpec& s) {
    std::vector<NodePlan> out;
    const float hl = s.length / 2, hw = s.width / 2, r = s.nodeRadius;
    const float low = NodeY(s, s.bumperHeight), belt = NodeY(s, s.beltHeight), roof = NodeY(s, s.height - r);
    auto add = [&](const std::string& station, const std::string& slot, float x, float y, float z) {
        out.push_back({station + "_" + slot, {x, y, z}});
    };
    auto bumper = [&](const std::string& station, float z) {
        add(station, "LowL", -(hw - 0.2f), low, z);
        add(station, "LowC", 0, low, z);
        add(station, "LowR", hw - 0.2f, low, z);
        add(station, "BeltL", -(hw - 0.25f), belt, z);
        add(station, "BeltR", hw - 0.25f, belt, z);
    };
    auto side = [&](const std::string& station, float z, bool centre) {
        add(station, "LowL", -(hw - r), low, z);
        if (centre) add(station, "LowC", 0, low, z);
        add(station, "LowR", hw - r, low, z);
        add(station, "BeltL", -(hw - r), belt, z);
        if (centre) add(station, "BeltC", 0, belt, z);
        add(station, "BeltR", hw - r, belt, z);
    };
    const float cowl = std::min(s.roofFront + 0.45f, hl - 1.0f);
    bumper("FrontBumper", hl - r);
    side("FrontCrush", hl - 0.4f, true);
    side("FrontAxle", hl - 0.65f, true);
    side("Bay", (hl - 0.65f + cowl) / 2, false);
    side("Cowl", cowl, false);
    side("Centre", (s.roofFront + s.roofRear) / 2, false);
    side("RearAxle", -hl + 0.65f, true);
    side("RearCrush", -hl + 0.4f, true);
    bumper("RearBumper", -hl + r);
    for (auto [station, z] : {std::pair<const char*, float>{"RoofFront", s.roofFront},
                              {"RoofMid", (s.roofFront + s.roofRear) / 2}, {"RoofRear", s.roofRear}}) {
        add(station, "L", -(hw - 0.3f), roof, z);
        add(station, "R", hw - 0.3f, roof, z);
    }
    return out;
}

// Links neighbours closer than the link range, and nodes side by side across the car (same row);
// each pair once. Axis checks only on the axis a beam mostly runs along: a diagonal beam may fold
// (a bumper pushed in under the row behind it), where an order check would pull the dent out again.
void LinkNodes(const CarSpec& s, const std::vector<NodePlan>& plan, const std::vector<PostProcessJpint*>& nodes) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
        for (std::size_t j = i + 1; j < plan.size(); ++j) {
            const Vector3 d = plan[j].pos - plan[i].pos;
            const float length = d.magnitude();
            const bool across = std::fabs(d.y) < 1e-4f && std::fabs(d.z) < 1e-4f;
            if (length > s.linkRange && !across) continue;
            PostProcessJpint::Connection link;
            link.neighbour = nodes[j];
            link.checkX = std::fabs(d.x) >= 0.7f * length;
            link.checkY = std::fabs(d.y) >= 0.7f * length;
            link.checkZ = std::fabs(d.z) >= 0.7f * length;
            nodes[i]->connections.push_back(link);
        }
    }
}

engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name, const Vector3& localPosition) {
    engine::SceneObject* o = engine::SceneObject::Create(name, parent->transform());
    o->transform()->SetLocalPosition(localPosition);
    return o;
}

void AddBox(engine::SceneObject* body, const std::string& name, const Vector3& centre, const Vector3& size) {
    engine::SceneObject* o = Child(body, name, centre);
    o->layer = body->layer;
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
}

// Drops the keys of `j` whose values equal those of `defaults` (loading starts from the defaults).
void DropDefaults(nlohmann::json& j, const nlohmann::json& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        if (j.contains(it.key()) && j[it.key()] == it.value()) j.erase(it.key());
}

void DropDefaultsInList(nlohmann::json& component, const char* field, const nlohmann::json& defaults) {
    if (!component.contains(field)) return;
    for (nlohmann::json& record : component[field]) DropDefaults(record, defaults);
}

// Keeps the stored car small: every component field (and record field) still at the value a
// new component has is left out of the file.
void PruneDefaults(nlohmann::json& object) {
    static const nlohmann::json linkDefaults = engine::SaveRecord(PostProcessJpint::Connection{});
    static const nlohmann::json beamDefaults = engine::SaveRecord(BeamSolver::Connection{});
    static const nlohmann::json nodeDefaults = engine::SaveRecord(BeamSolver::Node{});
    if (object.contains("components")) {
        for (nlohmann::json& c : object["components"]) {
            const engine::TypeInfo* type = engine::TypeInfo::Find(c.value("type", ""));
            if (!type || !type->CanCreate()) continue;
            const std::unique_ptr<engine::Component> fresh = type->Create();
            engine::SaveContext ctx;
            nlohmann::json defaults;
            type->ForEachField([&](const engine::FieldInfo& f) { f.save(*fresh, defaults[f.name], ctx); });
            DropDefaults(c, defaults);
            DropDefaultsInList(c, "connections", linkDefaults);
            DropDefaultsInList(c, "beams", beamDefaults);
            DropDefaultsInList(c, "nodes", nodeDefaults);
        }
    }
    if (object.contains("children"))
        for (nlohmann::json& child : object["children"]) PruneDefaults(child);
}

// The vehicle package's parts: wheels under the axle nodes, each following its node through a
// pivot (FollowWheel), lamps at the corners, and the controller on the body.
void AddVehicle(const CarSpec& s, engine::SceneObject* car, const std::vector<NodePlan>& plan,
                const std::vector<PostProcessJpint*>& nodes) {
    vehicle::VehicleSetup v = s.vehicle;
    const float hl = s.length / 2;
    v.frontAxle = hl - 0.65f;
    v.rearAxle = -(hl - 0.65f);
    v.track = s.width - 2 * s.nodeRadius - 0.1f;
    // At rest the springs carry the body and its nodes (whose weight the vehicle puts on the body),
    // and the origin stays groundToOrigin up.
    const float carried = s.bodyMass + s.nodeMass * static_cast<float>(nodes.size());
    const float sag = carried * 9.81f / 4 / std::max(v.springStiffness, 1.0f);
    v.anchorHeight = v.springLength + v.wheelRadius - sag - s.groundToOrigin;
    v.frontLamps = hl - 0.05f;
    v.rearLamps = -(hl - 0.05f);
    v.lampSpacing = s.width - 0.45f;
    v.lampHeight = (s.bumperHeight + s.beltHeight) / 2 - s.groundToOrigin;
    // Weight where a car has it: half a metre above the ground, ahead of mid-wheelbase by the
    // engine (more so when the front wheels drive).
    if (auto* body = car->GetComponent<engine::Rigidbody>()) {
        const float ahead = (v.frontAxle - v.rearAxle) * (v.drive == vehicle::VehicleSetup::DriveType::FrontWheelDrive ? 0.12f : 0.05f);
        body->SetCenterOfMass({0, 0.55f - s.groundToOrigin, ahead});
    }
    vehicle::VehicleController* vc = vehicle::VehicleAssembler::Assemble(*car, v);
    // The car's sounds go through the vehicle mixer (its "attenuation" is the car's level).
    vc->soundMixer = engine::Resources::Load<engine::AudioMixer>("Audio/Mixers/Vehicle");
    vc->engineSound.clip = engine::Resources::Load<engine::AudioClip>("Sounds/Engine");
    for (const auto& ref : vc->wheels) {
        vehicle::WheelController* w = ref.get();
        // The node the wheel hangs on: the axle station's low node on its side.
        const Vector3 at = w->transform()->localPosition();
        const std::string station = at.z > 0 ? "FrontAxle_Low" : "RearAxle_Low";
        const std::string wanted = station + (at.x < 0 ? "L" : "R");
        PostProcessJpint* node = nullptr;
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (plan[i].name == wanted) node = nodes[i];
        engine::SceneObject* pivot = Child(car, w->gameObject()->name + "_Pivot", at);
        auto* follow = w->gameObject()->AddComponent<FollowWheel>();
        follow->newPivot = pivot->transform();
        if (node) follow->yellowTarget = node->transform();
        else engine::Log::Error("CarBuilder: no node ", wanted, " for ", w->gameObject()->name);
    }
}

} // namespace

nlohmann::json CarBuilder::BuildJson(const CarSpec& s, std::vector<std::shared_ptr<engine::Mesh>>* meshesOut) {
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    // Built switched off, so nothing wakes while the tree is assembled and saved.
    engine::SceneObject* car = engine::SceneObject::Create(s.name);
    car->SetActive(false);
    car->layer = engine::LayerMask::NameToLayer("CarBody");

    auto* body = car->AddComponent<engine::Rigidbody>();
    body->SetMass(s.bodyMass);
    // Shown like its nodes (interpolated), so node-local positions read per frame stay true.
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    const float hl = s.length / 2, hw = s.width / 2;
    const float ground = -s.groundToOrigin;
    // The chassis box carries the car and stops a crumple once the nodes have travelled
    // crushFront / crushSide; the cabin box does the same for the roof.
    const float chassisTop = s.beltHeight - 0.05f;
    const float chassisBottom = s.drivable ? s.clearance : 0.0f;  // a drivable car stands on its wheels
    AddBox(car, "Chassis", {0, ground + (chassisBottom + chassisTop) / 2, 0},
           {2 * (hw - s.crushSide), chassisTop - chassisBottom, 2 * (hl - s.crushFront)});
    const float cabinBottom = chassisTop, cabinTop = s.height - 0.2f;
    const float cabinFront = s.roofFront - 0.1f, cabinRear = s.roofRear + 0.1f;
    AddBox(car, "Cabin", {0, ground + (cabinBottom + cabinTop) / 2, (cabinFront + cabinRear) / 2},
           {2 * (hw - s.crushSide - 0.1f), cabinTop - cabinBottom, cabinFront - cabinRear});

    auto* sparkles = car->AddComponent<Sparkles>();
    sparkles->scrapeSound = engine::Resources::Load<engine::AudioClip>("Sounds/Scrape");
    sparkles->glassSound = engine::Resources::Load<engine::AudioClip>("Sounds/Glass");
    car->AddComponent<CarCustomizer>();
    auto* solver = car->AddComponent<TheSolver>();
    auto* beams = car->AddComponent<BeamSolver>();
    solver->beamSolver = beams;

    engine::SceneObject* container = Child(car, "spheresContainer", Vector3::down() * PostProcessJpint::kContainerDrop);
    beams->spheresContainer = container->transform();

    const std::vector<NodePlan> plan = PlanNodes(s);
    std::vector<PostProcessJpint*> nodes;
    for (const NodePlan& p : plan) {
        engine::SceneObject* o = Child(container, p.name, p.pos);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(s.nodeMass);
        rb->SetUseGravity(false);
        o->AddComponent<engine::SphereCollider>()->SetRadius(s.nodeRadius);
        auto* joint = o->AddComponent<engine::ConfigurableJoint>();
        joint->connectedBody = body;
        joint->autoConfigureConnectedAnchor = false;
        joint->connectedAnchor = p.pos - Vector3::up() * PostProcessJpint::kContainerDrop;
        joint->xMotion = joint->yMotion = joint->zMotion = engine::ConfigurableJointMotion::Free;
        joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = engine::ConfigurableJointMotion::Locked;
        engine::JointDrive drive;
        drive.positionSpring = s.jointSpring;
        drive.positionDamper = s.jointDamper;
        drive.maximumForce = s.jointMaxForce;
        joint->xDrive = joint->yDrive = joint->zDrive = drive;
        nodes.push_back(o->AddComponent<PostProcessJpint>());
    }
    LinkNodes(s, plan, nodes);
    beams->ReadBeams();
    // Driving parts (the vehicle controller, wheels, lights) go onto `car` here, before saving.
    if (s.drivable) AddVehicle(s, car, plan, nodes);
    if (s.body.profile.size() >= 2) {
        CarBodyBuilder::Build(s, *car, meshes);
        CarBodyBuilder::AddTyres(s, *car, meshes);
    }
    CarPartsRig::Apply(s, *car, meshes);
    CarEffectsRig::Apply(s, *car);
    if (meshesOut) *meshesOut = std::move(meshes);
    // The skin layer rides on the bones of the bodies above.
    CarSkin::Add(*car, *container->transform());

    nlohmann::json tree = engine::ObjectSerializer::SaveTree(*car);
    tree.erase("active");
    tree["position"] = {0, 0, 0};
    engine::SceneObject::DestroyImmediate(car);
    PruneDefaults(tree);
    return tree;
}

std::shared_ptr<engine::Template> CarBuilder::BuildTemplate(const CarSpec& spec) {
    return engine::Template::FromJson(BuildJson(spec), "CarBuilder:" + spec.name);
}
