#include "game/lab/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/lab/CrashRecorder.h"
#include "game/state/GameData.h"
#include "game/lab/CarSkin.h"
#include "game/lab/SkinDamageProbe.h"
#include "game/softbody/BeamSolver.h"
#include "game/softbody/DynamicMesh.h"
#include "game/softbody/OrangeSphere.h"
#include "engine/render/Mesh.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/SolverSettings.h"
#include "game/softbody/TheSolver.h"
#include "packages/vehicle/VehicleController.h"

using engine::Vector3;
using nlohmann::json;

namespace {

// Reads the fields of one JSON object, logging every problem with the field's full name.
class Reader {
public:
    Reader(const json& object, std::string path, const std::string& file, bool& ok)
        : j_(object), path_(std::move(path)), file_(file), ok_(ok) {}

    bool IsObject() {
        if (j_.is_object()) return true;
        Fail(path_.empty() ? "the scenario" : path_, "expected an object");
        return false;
    }
    // Every key not read so far is reported (a misspelt field would silently do nothing).
    void RejectUnknown(const std::set<std::string>& known) {
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!known.count(it.key())) Fail(Name(it.key()), "unknown field");
    }
    void Number(const char* key, float& out, bool required, bool positive = false, bool nonNegative = false) {
        const json* v = Find(key, required);
        if (!v) return;
        if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(Name(key), "expected a number");
        const float f = v->get<float>();
        if (positive && !(f > 0)) return Fail(Name(key), "must be above 0");
        if (nonNegative && f < 0) return Fail(Name(key), "must be 0 or more");
        out = f;
    }
    void Text(const char* key, std::string& out, bool required) {
        const json* v = Find(key, required);
        if (!v) return;
        if (!v->is_string() || v->get<std::string>().empty()) return Fail(Name(key), "expected a non-empty text");
        out = v->get<std::string>();
    }
    void Vec(const char* key, Vector3& out, bool required) {
        const json* v = Find(key, required);
        if (!v) return;
        if (!v->is_array() || v->size() != 3) return Fail(Name(key), "expected [x, y, z]");
        float a[3];
        for (int i = 0; i < 3; ++i) {
            const json& e = (*v)[i];
            if (!e.is_number() || !std::isfinite(e.get<double>())) return Fail(Name(key), "expected [x, y, z] of numbers");
            a[i] = e.get<float>();
        }
        out = {a[0], a[1], a[2]};
    }
    const json* List(const char* key, bool required) {
        const json* v = Find(key, required);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(Name(key), "expected a list");
            return nullptr;
        }
        return v;
    }
    bool Has(const char* key) const { return j_.contains(key); }
    std::string Name(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    void Fail(const std::string& field, const std::string& message) {
        engine::Log::Error("scenario ", file_, ": ", field, ": ", message);
        ok_ = false;
    }

private:
    const json* Find(const char* key, bool required) {
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) Fail(Name(key), "missing");
            return nullptr;
        }
        return &*it;
    }

    const json& j_;
    std::string path_;
    const std::string& file_;
    bool& ok_;
};

} // namespace

bool ScenarioRunner::ReadInputs(const json& inputs, const std::string& where, const std::string& file,
                                std::vector<ScenarioDriver::Input>& out) {
    bool ok = true;
    out.clear();
    if (!inputs.is_array()) {
        Reader(inputs, where, file, ok).Fail(where, "expected a list");
        return false;
    }
    ScenarioDriver::Input held;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        Reader ir(inputs[k], where + "[" + std::to_string(k) + "]", file, ok);
        if (!ir.IsObject()) continue;
        ir.RejectUnknown({"t", "throttle", "brake", "steer", "handbrake", "gear"});
        ScenarioDriver::Input in = held;
        in.gear = ScenarioDriver::kNoGear;
        ir.Number("t", in.time, true, false, true);
        if (!out.empty() && in.time < out.back().time) ir.Fail(ir.Name("t"), "entries must be in time order");
        auto unit = [&](const char* key, float& v, float lo) {
            ir.Number(key, v, false);
            if (v < lo || v > 1) ir.Fail(ir.Name(key), lo < 0 ? "must be in [-1, 1]" : "must be in [0, 1]");
        };
        unit("throttle", in.throttle, 0);
        unit("brake", in.brake, 0);
        unit("steer", in.steer, -1);
        unit("handbrake", in.handbrake, 0);
        if (ir.Has("gear")) {
            const json& g = inputs[k]["gear"];
            if (!g.is_number_integer() || g.get<int>() < -9 || g.get<int>() > 9)
                ir.Fail(ir.Name("gear"), "expected a whole number from -9 to 9");
            else in.gear = g.get<int>();
        }
        held = in;
        out.push_back(in);
    }
    return ok;
}

const std::vector<std::string>& ScenarioRunner::CameraViews() {
    static const std::vector<std::string> views = {"wide", "close", "front", "side", "rear", "above"};
    return views;
}

bool ScenarioRunner::Parse(const json& doc, const std::string& file, Scenario& out) {
    bool ok = true;
    Scenario s;
    Reader r(doc, "", file, ok);
    if (!r.IsObject()) return false;
    r.RejectUnknown({"name", "description", "fixedStep", "duration", "gravity", "camera", "boxes", "cars"});
    s.name = std::filesystem::path(file).stem().string();
    r.Text("name", s.name, false);
    r.Number("fixedStep", s.fixedStep, false, true);
    r.Number("duration", s.duration, true, true);
    r.Vec("gravity", s.gravity, false);
    r.Text("camera", s.camera, false);
    if (!s.camera.empty() && std::find(CameraViews().begin(), CameraViews().end(), s.camera) == CameraViews().end())
        r.Fail("camera", "expected one of wide, close, front, side, rear, above");

    if (const json* boxes = r.List("boxes", false)) {
        for (std::size_t i = 0; i < boxes->size(); ++i) {
            Box b;
            Reader br((*boxes)[i], "boxes[" + std::to_string(i) + "]", file, ok);
            if (!br.IsObject()) continue;
            br.RejectUnknown({"name", "position", "size", "rotation"});
            br.Text("name", b.name, false);
            br.Vec("position", b.position, true);
            br.Vec("size", b.size, true);
            if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) br.Fail(br.Name("size"), "every edge must be above 0");
            br.Vec("rotation", b.rotation, false);
            s.boxes.push_back(b);
        }
    }

    const json* cars = r.List("cars", true);
    if (cars) {
        std::set<std::string> names;
        for (std::size_t i = 0; i < cars->size(); ++i) {
            Car c;
            c.name = "car" + std::to_string(i);
            Reader cr((*cars)[i], "cars[" + std::to_string(i) + "]", file, ok);
            if (!cr.IsObject()) continue;
            cr.RejectUnknown({"name", "template", "position", "yaw", "speed", "velocity", "gearbox", "inputs"});
            cr.Text("name", c.name, false);
            if (!names.insert(c.name).second) cr.Fail(cr.Name("name"), "\"" + c.name + "\" names another car too");
            cr.Text("template", c.templatePath, true);
            cr.Vec("position", c.position, true);
            cr.Number("yaw", c.yaw, false);
            if (cr.Has("speed") && cr.Has("velocity")) cr.Fail(cr.Name("speed"), "give either speed or velocity, not both");
            float speed = 0;
            cr.Number("speed", speed, false);
            const Vector3 heading = engine::Quaternion::Euler(0, c.yaw, 0) * Vector3::forward();
            c.velocity = heading * speed;
            cr.Vec("velocity", c.velocity, false);
            std::string gearbox = "Automatic";
            cr.Text("gearbox", gearbox, false);
            if (gearbox == "Manual") c.manualGearbox = true;
            else if (gearbox != "Automatic") cr.Fail(cr.Name("gearbox"), "expected \"Automatic\" or \"Manual\"");
            if (const json* inputs = cr.List("inputs", false)) {
                c.inputs = *inputs;
                std::vector<ScenarioDriver::Input> script;
                if (!ReadInputs(*inputs, cr.Name("inputs"), file, script)) ok = false;
            }
            s.cars.push_back(std::move(c));
        }
    }
    if (ok) out = std::move(s);
    return ok;
}

bool ScenarioRunner::Load(const std::string& path, Scenario& out) {
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("scenario ", path, ": cannot be read");
        return false;
    }
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        engine::Log::Error("scenario ", path, ": not valid JSON");
        return false;
    }
    return Parse(doc, path, out);
}

namespace {
// The visible damage of a car: its skin points, body vertices and collision hull.
void MeasureSkin(const engine::SceneObject& car, ScenarioRunner::CarReport& r) {
    for (const OrangeSphere* point : car.GetComponentsInChildren<OrangeSphere>(true)) {
        ++r.skinPoints;
        r.maxSkinPointMove = std::max(r.maxSkinPointMove, Vector3::Distance(point->transform()->localPosition(), point->awakePos));
    }
    if (auto* probe = car.GetComponent<SkinDamageProbe>()) r.maxBodyVertexMove = probe->MaxVertexMove();
    if (const DynamicMesh* hull = car.GetComponentInChildren<DynamicMesh>(); hull && hull->mesh)
        r.hullVertices = hull->mesh->vertexCount();
}
} // namespace

ScenarioRunner::CarReport ScenarioRunner::Measure(const engine::SceneObject& car) {
    CarReport r;
    r.name = car.name;
    if (auto* body = car.GetComponent<engine::Rigidbody>()) {
        r.position = body->position();
        r.velocity = body->velocity();
    }
    if (auto* solver = car.GetComponent<TheSolver>()) r.solverSteps = solver->stepsSolved();
    if (auto* vc = car.GetComponent<vehicle::VehicleController>()) {
        r.speed = vc->Speed();
        r.gear = vc->powertrain.transmission.gear;
        r.engineRpm = vc->EngineRpm();
        r.groundedWheels = vc->GroundedWheelCount();
    }
    if (auto* driver = car.GetComponent<ScenarioDriver>()) r.maxSpeed = driver->maxSpeed;
    if (auto* crash = car.GetComponent<CrashRecorder>()) {
        r.peakDeceleration = crash->peakDeceleration / 9.81f;
        r.crashEnergy = crash->EnergyTaken();
    }
    if (auto* beams = car.GetComponentInChildren<BeamSolver>(true)) {
        r.beams = static_cast<int>(beams->beams.size());
        for (const BeamSolver::Connection& b : beams->beams)
            if (b.distance < b.initialVector.magnitude() - 1e-5f) ++r.beamsShrunk;
    }
    double sum = 0;
    for (PostProcessJpint* node : car.GetComponentsInChildren<PostProcessJpint>(true)) {
        NodeReport n;
        n.name = node->name();
        n.initialPos = node->initialPos;
        if (auto* joint = node->joint.get()) n.displacement = Vector3::Distance(joint->connectedAnchor, node->baseAnchorPos);
        r.maxDisplacement = std::max(r.maxDisplacement, n.displacement);
        sum += n.displacement;
        r.contactStarts += node->col;
        r.nodeDamage.push_back(n);
    }
    r.nodes = static_cast<int>(r.nodeDamage.size());
    if (r.nodes > 0) r.meanDisplacement = static_cast<float>(sum / r.nodes);
    MeasureSkin(car, r);
    r.parts = PartsReport::Of(car);
    return r;
}

bool ScenarioRunner::Run(const Scenario& s, Report& report) {
    engine::Engine& eng = engine::Engine::Current();
    engine::Time::SetFixedDeltaTime(s.fixedStep);
    engine::Physics::SetGravity(s.gravity);
    if (!SolverSettings::Instance) engine::SceneObject::Create("SolverSettings")->AddComponent<SolverSettings>();

    for (const Box& b : s.boxes) {
        engine::SceneObject* o = engine::SceneObject::Create(b.name);
        o->transform()->SetPositionAndRotation(b.position, engine::Quaternion::Euler(b.rotation));
        o->AddComponent<engine::BoxCollider>()->SetSize(b.size);
    }

    std::vector<engine::Ref<engine::SceneObject>> cars;
    for (const Car& c : s.cars) {
        auto tmpl = engine::Resources::Load<engine::Template>(c.templatePath);
        if (!tmpl) {
            engine::Log::Error("scenario ", s.name, ": car \"", c.name, "\": template \"", c.templatePath, "\" did not load");
            return false;
        }
        engine::SceneObject* car =
            engine::SceneObject::Instantiate(*tmpl, c.position, engine::Quaternion::Euler(0, c.yaw, 0));
        car->name = c.name;
        for (PostProcessJpint* node : car->GetComponentsInChildren<PostProcessJpint>(true)) node->isDebug = true;
        for (engine::Rigidbody* body : car->GetComponentsInChildren<engine::Rigidbody>(true)) body->SetVelocity(c.velocity);
        if (auto* vc = car->GetComponent<vehicle::VehicleController>()) {
            // Scripted, never the player's keys; wheels rolling with the car.
            vc->input.enabled = false;
            vc->transmissionType = c.manualGearbox ? vehicle::TransmissionType::Manual : vehicle::TransmissionType::Automatic;
            const Vector3 local = car->transform()->InverseTransformDirection(c.velocity);
            for (vehicle::WheelController* w : vc->ActiveWheels()) w->angularVelocity = local.z / std::max(w->radius, 0.05f);
            std::vector<ScenarioDriver::Input> script;
            ReadInputs(c.inputs, "cars." + c.name + ".inputs", s.name, script);
            car->AddComponent<ScenarioDriver>()->inputs = std::move(script);
        } else if (!c.inputs.empty()) {
            engine::Log::Warning("scenario ", s.name, ": car \"", c.name, "\" cannot be driven; its inputs are ignored");
        }
        car->AddComponent<CrashRecorder>();
        // The undamaged body, measured before the first frame.
        car->AddComponent<SkinDamageProbe>();
        cars.emplace_back(car);
    }
    {
        std::vector<engine::SceneObject*> built;
        for (const engine::Ref<engine::SceneObject>& c : cars) built.push_back(c.get());
        CarSkin::EnableHulls(built);
    }

    // Engine smoke and flame as the player's setting has them.
    GameData::isEngineParticles = GameData::EngineParticles() == 1;
    const float startTime = engine::Time::time();
    const long frames = std::lround(s.duration / s.fixedStep);
    const std::int64_t stepsBefore = eng.physicsSteps();
    const auto start = std::chrono::steady_clock::now();
    eng.RunFrames(static_cast<int>(frames), s.fixedStep);
    const auto end = std::chrono::steady_clock::now();

    report = Report{};
    report.scenario = s.name;
    report.simulatedSeconds = static_cast<double>(frames) * s.fixedStep;
    report.wallSeconds = std::chrono::duration<double>(end - start).count();
    report.physicsSteps = eng.physicsSteps() - stepsBefore;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (engine::SceneObject* car = cars[i].get()) {
            CarReport r = Measure(*car);
            r.templatePath = s.cars[i].templatePath;
            r.effects = EffectsReport::Of(*car, startTime);
            report.cars.push_back(std::move(r));
        }
    }
    return true;
}

json ScenarioRunner::ToJson(const Report& report) {
    auto vec = [](const Vector3& v) { return json::array({v.x, v.y, v.z}); };
    json out;
    out["scenario"] = report.scenario;
    out["simulatedSeconds"] = report.simulatedSeconds;
    out["wallSeconds"] = report.wallSeconds;
    out["physicsSteps"] = report.physicsSteps;
    out["cars"] = json::array();
    for (const CarReport& c : report.cars) {
        json car;
        car["name"] = c.name;
        car["template"] = c.templatePath;
        car["nodes"] = c.nodes;
        car["beams"] = c.beams;
        car["beamsShrunk"] = c.beamsShrunk;
        car["maxDisplacement"] = c.maxDisplacement;
        car["meanDisplacement"] = c.meanDisplacement;
        car["solverSteps"] = c.solverSteps;
        car["contactStarts"] = c.contactStarts;
        car["position"] = vec(c.position);
        car["velocity"] = vec(c.velocity);
        car["speed"] = c.speed;
        car["maxSpeed"] = c.maxSpeed;
        car["gear"] = c.gear;
        car["engineRpm"] = c.engineRpm;
        car["groundedWheels"] = c.groundedWheels;
        car["peakDeceleration"] = c.peakDeceleration;
        car["crashEnergy"] = c.crashEnergy;
        car["skinPoints"] = c.skinPoints;
        car["maxSkinPointMove"] = c.maxSkinPointMove;
        car["maxBodyVertexMove"] = c.maxBodyVertexMove;
        car["hullVertices"] = c.hullVertices;
        json nodes = json::array();
        for (const NodeReport& n : c.nodeDamage)
            nodes.push_back({{"name", n.name}, {"initialPos", vec(n.initialPos)}, {"displacement", n.displacement}});
        car["nodeDamage"] = std::move(nodes);
        car["parts"] = c.parts.ToJson();
        car["effects"] = c.effects.ToJson();
        out["cars"].push_back(std::move(car));
    }
    return out;
}

int ScenarioRunner::RunFile(const std::string& scenarioPath, const std::string& reportPath) {
    Scenario scenario;
    if (!Load(scenarioPath, scenario)) return 1;
    return RunAndReport(scenario, reportPath);
}

int ScenarioRunner::RunAndReport(const Scenario& scenario, const std::string& reportPath) {
    Report report;
    if (!Run(scenario, report)) return 1;
    for (const CarReport& c : report.cars)
        engine::Log::Info("scenario ", report.scenario, ": ", c.name, ": ", c.nodes, " nodes, ", c.beams, " beams, ",
                          c.beamsShrunk, " shrunk, displacement max ", c.maxDisplacement, " mean ", c.meanDisplacement,
                          ", ", c.solverSteps, " solver steps, ", c.contactStarts, " contact starts, peak ",
                          c.peakDeceleration, " g, ", c.crashEnergy / 1000, " kJ taken");
    for (const CarReport& c : report.cars)
        engine::Log::Info("scenario ", report.scenario, ": ", c.name, ": ", c.skinPoints, " skin points, largest move ",
                          c.maxSkinPointMove, ", body vertex ", c.maxBodyVertexMove, ", hull ", c.hullVertices, " vertices");
    for (const CarReport& c : report.cars)
        engine::Log::Info("scenario ", report.scenario, ": ", c.name, ": parts: ", c.parts.Summary(), "; engine smoke at ",
                          c.effects.smokeAt, " s, fire at ", c.effects.fireAt, " s, damage ", c.effects.engineDamage);
    engine::Log::Info("scenario ", report.scenario, ": ", report.simulatedSeconds, " s simulated in ", report.wallSeconds,
                      " s, ", report.physicsSteps, " physics steps");
    if (reportPath.empty()) return 0;
    std::ofstream out(reportPath);
    out << ToJson(report).dump(2) << '\n';
    if (!out) {
        engine::Log::Error("scenario ", report.scenario, ": cannot write the report to ", reportPath);
        return 3;
    }
    return 0;
}
