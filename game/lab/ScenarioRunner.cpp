/*
 * Reads a crash scenario from JSON, builds its boxes and cars in the world, steps the engine for
 * the asked time and reports what happened to each car. Load reads the file and Parse checks it
 * field by field; Run sets the shared engine state, spawns the cars and steps them, and Measure
 * then gathers each car's figures. RunFile chains these and turns the outcome into an exit code.
 * Problems are logged where they are found and passed up as false.
 */
#include "game/lab/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/FileReader.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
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

// Stands for an open end, so Number can compare against both limits without a special case.
constexpr double kNoLimit = std::numeric_limits<double>::max();
// Positions, sizes, speeds and gravity beyond this are no scene the lab can step (m, m/s, m/s²).
constexpr double kMaxCoordinate = 1e5;

std::string Show(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Reads the fields of one JSON object, logging every problem with the field's full name.
class Reader {
public:
    // The object, the file name and the flag are held by reference and must outlive the reader.
    // Readers for nested objects share one flag, which is only ever cleared here, so a single bad
    // field anywhere fails the whole read.
    Reader(const json& object, std::string path, const std::string& file, bool& ok)
        : j_(object), path_(std::move(path)), file_(file), ok_(ok) {}

    // The other methods look up keys, so callers test this first and skip the entry when it is
    // false.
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
    // A number in [lo, hi] (above lo when `above`); values a float cannot hold are refused.
    void Number(const char* key, float& out, bool required, double lo = -kNoLimit, double hi = kNoLimit,
                bool above = false) {
        const json* v = Find(key, required);
        if (!v) return;
        if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(Name(key), "expected a number");
        // The limits are tested on the double, before rounding to float could carry a value across
        // them. The result is written last, so a missing or refused field leaves the caller's
        // default in place.
        const double d = v->get<double>();
        float f = 0;
        if (!engine::detail::FitFloat(d, f)) return Fail(Name(key), v->dump() + " is out of range");
        // With `above` the lower limit itself is refused too: a duration of 0 fails although `lo`
        // is 0.
        if (above && !(d > lo)) return Fail(Name(key), "must be above " + Show(lo));
        if (d < lo) return Fail(Name(key), "must be " + Show(lo) + " or more");
        if (d > hi) return Fail(Name(key), "must be at most " + Show(hi));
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
        // Gathered in a local first, so a bad third number does not leave a half-written vector
        // behind.
        float a[3];
        for (int i = 0; i < 3; ++i) {
            const json& e = (*v)[i];
            if (!e.is_number() || !std::isfinite(e.get<double>())) return Fail(Name(key), "expected [x, y, z] of numbers");
            // The limit holds for each coordinate by itself, not for the length of the vector.
            if (std::fabs(e.get<double>()) > kMaxCoordinate)
                return Fail(Name(key), e.dump() + " is out of range (at most " + Show(kMaxCoordinate) + " in size)");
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
    // Logs and carries on rather than stopping, so one read can show several mistakes in a
    // scenario.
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
        // Points into the document itself, so it is valid only while that document lives
        // unchanged.
        return &*it;
    }

    const json& j_;
    std::string path_;
    const std::string& file_;
    bool& ok_;
};

// World box around a car's solid colliders (body and nodes); false when it has none.
bool CarBounds(const engine::SceneObject& car, engine::Bounds& out) {
    bool any = false;
    for (engine::Collider* c : car.GetComponentsInChildren<engine::Collider>(true)) {
        if (c->isTrigger()) continue;
        const engine::Bounds b = c->bounds();
        if (b.size() == Vector3::zero()) continue;  // not in the world
        if (any) out.Encapsulate(b);
        else out = b;
        any = true;
    }
    return any;
}

// Cars placed overlapping would be thrown apart by the solver at great speed on the first step:
// move each later car sideways, away from the earlier one it overlaps, until their boxes part.
void SeparateOverlappingCars(const std::string& scenario, const std::vector<engine::Ref<engine::SceneObject>>& cars) {
    constexpr float kGap = 0.05f;  // m left between the boxes
    std::vector<engine::Bounds> placed;
    for (const auto& ref : cars) {
        engine::SceneObject* car = ref.get();
        engine::Bounds b;
        // A car without solid colliders is neither moved nor kept clear of by the cars after it.
        if (!car || !CarBounds(*car, b)) continue;
        const Vector3 start = car->transform()->position();
        // Getting clear of one box can push the car into another, so the test starts over after
        // each move. The limit ends the search when the boxes keep sending the car back and forth.
        for (int round = 0; round < 64; ++round) {
            // An index equal to the size means no overlap; the loop below stops at the first box
            // that is hit.
            std::size_t hit = placed.size();
            for (std::size_t i = 0; i < placed.size() && hit == placed.size(); ++i)
                if (b.Intersects(placed[i])) hit = i;
            if (hit == placed.size()) break;
            const engine::Bounds& o = placed[hit];
            Vector3 away = b.center - o.center;
            // Cars are moved only level with the ground. Two cars with centres less than a
            // millimetre apart in that plane give no usable direction, so the later one goes to
            // the right.
            away.y = 0;
            if (away.sqrMagnitude() < 1e-6f) away = Vector3::right();
            away = away.normalized();
            // The shortest move along `away` that clears the other box in x or in z.
            float need = std::numeric_limits<float>::max();
            if (std::fabs(away.x) > 1e-4f) {
                // How far the box must travel on this axis to pass the other one; dividing by the
                // axis share of `away` gives the length along `away`. With away (0.6, 0, 0.8),
                // 1.15 m to clear in x and 1.95 m in z, the needs are 1.2 / 0.6 = 2 m and 2 / 0.8
                // = 2.5 m. The shorter wins, because boxes apart on one axis no longer overlap,
                // and the car shifts by (1.2, 0, 1.6).
                const float gap = away.x > 0 ? o.max().x - b.min().x : b.max().x - o.min().x;
                need = std::min(need, (gap + kGap) / std::fabs(away.x));
            }
            if (std::fabs(away.z) > 1e-4f) {
                const float gap = away.z > 0 ? o.max().z - b.min().z : b.max().z - o.min().z;
                need = std::min(need, (gap + kGap) / std::fabs(away.z));
            }
            const Vector3 shift = away * need;
            car->transform()->SetPosition(car->transform()->position() + shift);
            // The box is carried along by hand, so the next round tests the new place without
            // asking the colliders again.
            b.center += shift;
        }
        const Vector3 end = car->transform()->position();
        if (!(end == start))
            engine::Log::Warning("scenario ", scenario, ": car \"", car->name, "\" overlapped another car at the start; moved ",
                                 Vector3::Distance(start, end), " m to ", end);
        // From here on this car stays put; the cars after it have to make way.
        placed.push_back(b);
    }
}

// Writes the file whole or not at all: a temporary file beside it, renamed over it when complete.
bool WriteWhole(const std::filesystem::path& file, const std::string& text, std::string& why) {
    std::filesystem::path tmp = file;
    // Being in the same folder puts the temporary file on the same file system, which a rename
    // needs to replace the target in one step.
    tmp += ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Kept now, because fclose may overwrite errno before the reason is read.
    const int err = errno;
    // Buffered data may reach the disk only on closing, so a full disk can show up here; a failed
    // close counts as a failed write.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        why = std::strerror(written ? errno : err);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        why = std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

// Turns the JSON list into complete driver entries. It serves twice: Parse calls it to check the
// script, Run to get the entries for the driver. `out` is cleared first. An entry with a bad field
// is still appended and the reading goes on, so the list is to be used only when the result is
// true.
bool ScenarioRunner::ReadInputs(const json& inputs, const std::string& where, const std::string& file,
                                std::vector<ScenarioDriver::Input>& out) {
    bool ok = true;
    out.clear();
    if (!inputs.is_array()) {
        Reader(inputs, where, file, ok).Fail(where, "expected a list");
        return false;
    }
    if (inputs.size() > kMaxInputs) {
        Reader(inputs, where, file, ok).Fail(where, "at most " + std::to_string(kMaxInputs) + " entries");
        return false;
    }
    ScenarioDriver::Input held;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        Reader ir(inputs[k], where + "[" + std::to_string(k) + "]", file, ok);
        if (!ir.IsObject()) continue;
        ir.RejectUnknown({"t", "throttle", "brake", "steer", "handbrake", "gear"});
        // Each entry starts as a copy of the one before. After {t: 0, throttle: 1}, the entry {t:
        // 2, steer: 0.5} holds throttle 1 and steer 0.5. The gear is reset instead, since a gear
        // change is asked for once and does not carry over.
        ScenarioDriver::Input in = held;
        in.gear = ScenarioDriver::kNoGear;
        ir.Number("t", in.time, true, 0, kMaxDuration);
        // Equal times are allowed; both entries then act on the same step, the later one last.
        if (!out.empty() && in.time < out.back().time) ir.Fail(ir.Name("t"), "entries must be in time order");
        auto unit = [&](const char* key, float& v, float lo) {
            // Read without limits here, so that the check below can name the whole range in one
            // message.
            ir.Number(key, v, false);
            if (v < lo || v > 1) ir.Fail(ir.Name(key), lo < 0 ? "must be in [-1, 1]" : "must be in [0, 1]");
        };
        unit("throttle", in.throttle, 0);
        unit("brake", in.brake, 0);
        unit("steer", in.steer, -1);
        unit("handbrake", in.handbrake, 0);
        if (ir.Has("gear")) {
            const json& g = inputs[k]["gear"];
            // A value such as 2.0 is refused because JSON stores it as a float. The range is
            // compared as a double, so a huge integer is caught before it is narrowed to int.
            if (!g.is_number_integer() || g.get<double>() < -9 || g.get<double>() > 9)
                ir.Fail(ir.Name("gear"), "expected a whole number from -9 to 9");
            else in.gear = g.get<int>();
        }
        held = in;
        out.push_back(in);
    }
    return ok;
}

const std::vector<std::string>& ScenarioRunner::CameraViews() {
    // Built on the first call and kept, so the returned reference stays valid. The error text in
    // Parse spells out the same names by hand; a new view must be added in both places.
    static const std::vector<std::string> views = {"wide", "close", "front", "side", "rear", "above"};
    return views;
}

// Fills a local scenario and hands it over only when no field failed, so `out` is untouched on
// failure. Apart from a document that is no object, a mistake does not end the reading.
bool ScenarioRunner::Parse(const json& doc, const std::string& file, Scenario& out) {
    bool ok = true;
    Scenario s;
    Reader r(doc, "", file, ok);
    if (!r.IsObject()) return false;
    r.RejectUnknown({"name", "description", "fixedStep", "duration", "gravity", "camera", "boxes", "cars"});
    // Without a \"name\" field the scenario takes the file's name without folder and extension:
    // lab/wall.json becomes wall.
    s.name = std::filesystem::path(file).stem().string();
    r.Text("name", s.name, false);
    r.Number("fixedStep", s.fixedStep, false, kMinFixedStep, kMaxFixedStep);
    r.Number("duration", s.duration, true, 0, kMaxDuration, true);
    r.Vec("gravity", s.gravity, false);
    r.Text("camera", s.camera, false);
    if (!s.camera.empty() && std::find(CameraViews().begin(), CameraViews().end(), s.camera) == CameraViews().end())
        r.Fail("camera", "expected one of wide, close, front, side, rear, above");

    const json* boxes = r.List("boxes", false);
    if (boxes && boxes->size() > kMaxBoxes) {
        r.Fail("boxes", "at most " + std::to_string(kMaxBoxes) + " boxes");
        // Drops the list, so that one over the limit is reported once and not read entry by entry.
        boxes = nullptr;
    }
    if (boxes) {
        for (std::size_t i = 0; i < boxes->size(); ++i) {
            Box b;
            Reader br((*boxes)[i], "boxes[" + std::to_string(i) + "]", file, ok);
            if (!br.IsObject()) continue;
            br.RejectUnknown({"name", "position", "size", "rotation"});
            br.Text("name", b.name, false);
            br.Vec("position", b.position, true);
            br.Vec("size", b.size, true);
            // Vec limits only how large a number may be, so a zero or negative edge has to be
            // caught here.
            if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) br.Fail(br.Name("size"), "every edge must be above 0");
            br.Vec("rotation", b.rotation, false);
            s.boxes.push_back(b);
        }
    }

    // The key is required, but an empty list passes and gives a scenario of boxes alone.
    const json* cars = r.List("cars", true);
    if (cars && cars->size() > kMaxCars) {
        r.Fail("cars", "at most " + std::to_string(kMaxCars) + " cars");
        cars = nullptr;
    }
    if (cars) {
        std::set<std::string> names;
        for (std::size_t i = 0; i < cars->size(); ++i) {
            Car c;
            // The default name comes from the place in the list and takes part in the check for
            // doubles: if the first car is called \"car1\", a second car without a name fails.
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
            cr.Number("speed", speed, false, -kMaxCoordinate, kMaxCoordinate);
            // A speed is turned into a velocity along the car's heading, so yaw has to be read
            // before this. A negative speed sends the car backwards.
            const Vector3 heading = engine::Quaternion::Euler(0, c.yaw, 0) * Vector3::forward();
            c.velocity = heading * speed;
            // Replaces the velocity worked out from speed; as giving both is refused above, at
            // most one of them counts. With neither, the car starts at rest.
            cr.Vec("velocity", c.velocity, false);
            std::string gearbox = "Automatic";
            cr.Text("gearbox", gearbox, false);
            if (gearbox == "Manual") c.manualGearbox = true;
            else if (gearbox != "Automatic") cr.Fail(cr.Name("gearbox"), "expected \"Automatic\" or \"Manual\"");
            if (const json* inputs = cr.List("inputs", false)) {
                // The car keeps the raw list. The entries read into `script` are thrown away; this
                // call only checks them, so that mistakes show before anything is built.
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
    std::string text, why;
    // The size limit applies while reading, before any parsing.
    if (!engine::FileReader::Read(path, text, why, kMaxFileBytes)) {
        engine::Log::Error("scenario ", path, ": cannot be read (", why, ")");
        return false;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value, which is tested
    // next.
    json doc = json::parse(text, nullptr, false);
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
        // Measured in the frame of the point's parent, so that driving or rolling over does not
        // count as damage by itself.
        r.maxSkinPointMove = std::max(r.maxSkinPointMove, Vector3::Distance(point->transform()->localPosition(), point->awakePos));
    }
    if (auto* probe = car.GetComponent<SkinDamageProbe>()) r.maxBodyVertexMove = probe->MaxVertexMove();
    if (const DynamicMesh* hull = car.GetComponentInChildren<DynamicMesh>(); hull && hull->mesh)
        r.hullVertices = hull->mesh->vertexCount();
}
} // namespace

// Takes a snapshot of one car. Every component is optional: where one is missing, its figures keep
// the defaults of the report, which lets a plain body pass through here as well as a full car.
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
        // The fixed 9.81 gives multiples of Earth's gravity whatever gravity the scenario sets:
        // 98.1 m/s² is reported as 10.
        r.peakDeceleration = crash->peakDeceleration / 9.81f;
        r.crashEnergy = crash->EnergyTaken();
    }
    if (auto* beams = car.GetComponentInChildren<BeamSolver>(true)) {
        r.beams = static_cast<int>(beams->beams.size());
        // Counts beams whose distance has fallen below the length of their initial vector. The
        // small margin keeps rounding from counting as damage, and beams that grew longer are not
        // counted.
        for (const BeamSolver::Connection& b : beams->beams)
            if (b.distance < b.initialVector.magnitude() - 1e-5f) ++r.beamsShrunk;
    }
    double sum = 0;
    for (PostProcessJpint* node : car.GetComponentsInChildren<PostProcessJpint>(true)) {
        NodeReport n;
        n.name = node->name();
        n.initialPos = node->initialPos;
        // Taken from where the joint now holds the node, not from where the node happens to be, so
        // a passing swing does not count. A node without a joint keeps the default value and still
        // enters the mean.
        if (auto* joint = node->joint.get()) n.displacement = Vector3::Distance(joint->connectedAnchor, node->baseAnchorPos);
        r.maxDisplacement = std::max(r.maxDisplacement, n.displacement);
        sum += n.displacement;
        r.contactStarts += node->col;
        r.nodeDamage.push_back(n);
    }
    r.nodes = static_cast<int>(r.nodeDamage.size());
    // A plain body has no nodes; the test avoids dividing by zero.
    if (r.nodes > 0) r.meanDisplacement = static_cast<float>(sum / r.nodes);
    MeasureSkin(car, r);
    r.parts = PartsReport::Of(car);
    return r;
}

// Builds the scenario in the current engine and steps it. The order matters: the shared random
// source, step length and gravity are set before anything exists, and cars are moved apart once
// all of them are placed and before the first step. When a template fails, `report` is left as it
// was; when too few or too many steps ran, it holds the totals but no cars.
bool ScenarioRunner::Run(const Scenario& s, Report& report) {
    engine::Engine& eng = engine::Engine::Current();
    // Sparks and debris draw from the shared random source: each run starts it afresh, so a
    // scenario reports the same whatever ran before it in this process.
    engine::Random::InitState(engine::Random::kSharedStartSeed);
    engine::Time::SetFixedDeltaTime(s.fixedStep);
    engine::Physics::SetGravity(s.gravity);
    // Settings already in the world are kept; an object with defaults is made only when there are
    // none.
    if (!SolverSettings::Instance) engine::SceneObject::Create("SolverSettings")->AddComponent<SolverSettings>();

    for (const Box& b : s.boxes) {
        engine::SceneObject* o = engine::SceneObject::Create(b.name);
        o->transform()->SetPositionAndRotation(b.position, engine::Quaternion::Euler(b.rotation));
        // A box gets a collider but no rigid body, so it stands still as an obstacle.
        o->AddComponent<engine::BoxCollider>()->SetSize(b.size);
    }

    // References rather than plain pointers, because a car may be destroyed during the run; each
    // one is tested again before it is measured.
    std::vector<engine::Ref<engine::SceneObject>> cars;
    for (const Car& c : s.cars) {
        auto tmpl = engine::Resources::Load<engine::Template>(c.templatePath);
        if (!tmpl) {
            engine::Log::Error("scenario ", s.name, ": car \"", c.name, "\": template \"", c.templatePath, "\" did not load");
            return false;
        }
        // Any JSON loads as a template; only one with nodes is a car (or, when code asks for a
        // plain body, one with a rigid body at its root).
        const bool isCar = tmpl->root() && (c.plainBody ? tmpl->root()->GetComponent<engine::Rigidbody>() != nullptr
                                                        : tmpl->root()->GetComponentInChildren<PostProcessJpint>(true) != nullptr);
        if (!isCar) {
            engine::Log::Error("scenario ", s.name, ": car \"", c.name, "\": template \"", c.templatePath,
                               c.plainBody ? "\" is not a rigid body" : "\" is not a car (it has no nodes)");
            return false;
        }
        engine::SceneObject* car =
            engine::SceneObject::Instantiate(*tmpl, c.position, engine::Quaternion::Euler(0, c.yaw, 0));
        car->name = c.name;
        for (PostProcessJpint* node : car->GetComponentsInChildren<PostProcessJpint>(true)) node->isDebug = true;
        // All bodies of the car start with the same velocity. If only the root moved, the joints
        // would have to drag the rest along and would be loaded before any crash.
        for (engine::Rigidbody* body : car->GetComponentsInChildren<engine::Rigidbody>(true)) body->SetVelocity(c.velocity);
        if (auto* vc = car->GetComponent<vehicle::VehicleController>()) {
            // Scripted, never the player's keys; wheels rolling with the car.
            vc->input.enabled = false;
            vc->transmissionType = c.manualGearbox ? vehicle::TransmissionType::Manual : vehicle::TransmissionType::Automatic;
            const Vector3 local = car->transform()->InverseTransformDirection(c.velocity);
            // Spin that matches the forward speed: 15 m/s on a 0.3 m wheel is 50 rad/s. Sideways
            // motion adds none and reversing gives a negative spin. The lower limit on the radius
            // avoids dividing by zero.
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

    SeparateOverlappingCars(s.name, cars);

    // Engine smoke and flame as the player's setting has them.
    GameData::isEngineParticles = GameData::EngineParticles() == 1;
    // The clock may already be past 0 when another scenario ran before in this process, so the
    // effects report is given this run's start.
    const float startTime = engine::Time::time();
    // Parse bounds duration and step, so the count fits an int with room to spare.
    const long frames = std::lround(s.duration / s.fixedStep);
    // The engine's counter runs on from one scenario to the next, so only the difference belongs
    // to this run.
    const std::int64_t stepsBefore = eng.physicsSteps();
    const auto start = std::chrono::steady_clock::now();
    // The frame length equals the physics step, so one step per frame is expected; the count is
    // compared below.
    eng.RunFrames(static_cast<int>(frames), s.fixedStep);
    const auto end = std::chrono::steady_clock::now();

    // Clears whatever an earlier run left in the caller's report.
    report = Report{};
    report.scenario = s.name;
    report.wallSeconds = std::chrono::duration<double>(end - start).count();
    report.physicsSteps = eng.physicsSteps() - stepsBefore;
    // What was stepped, not what was asked for.
    report.simulatedSeconds = static_cast<double>(report.physicsSteps) * s.fixedStep;
    // Figures from a run of another length could not be compared with others, so a wrong count
    // fails the run.
    if (report.physicsSteps != frames) {
        engine::Log::Error("scenario ", s.name, ": ran ", report.physicsSteps, " of ", frames, " physics steps");
        return false;
    }
    // Both lists share one index, because each scenario car either added one reference or ended
    // the run. A car that no longer exists gets no entry in the report.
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

// Lays the report out as JSON, with cars in the order of the report and vectors as [x, y, z].
// Scripts that compare runs depend on these keys. A number that is not finite is written as null
// when the JSON is turned into text.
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

bool ScenarioRunner::ReportWouldOverwrite(const std::string& scenarioPath, const std::string& reportPath) {
    std::error_code ec;
    // Compares the files themselves and not the path texts, so wall.json and ./wall.json count as
    // the same. A report that does not exist yet makes the comparison fail with an error code
    // instead of an exception, and the result is false.
    if (reportPath.empty() || !std::filesystem::equivalent(scenarioPath, reportPath, ec)) return false;
    engine::Log::Error("scenario ", scenarioPath, ": the report would overwrite the scenario; give another report path");
    return true;
}

// Returns 0 when all went well, 1 when the scenario could not be loaded or run, 2 when the report
// path is the scenario itself, and 3 when the report could not be written. The path is checked
// first, before any time is spent on the run.
int ScenarioRunner::RunFile(const std::string& scenarioPath, const std::string& reportPath) {
    if (ReportWouldOverwrite(scenarioPath, reportPath)) return 2;
    Scenario scenario;
    if (!Load(scenarioPath, scenario)) return 1;
    return RunAndReport(scenario, reportPath);
}

// For a scenario already in memory. The figures are logged before the file is written, so they are
// not lost when writing fails. It does not compare paths; a caller whose scenario came from a file
// should ask ReportWouldOverwrite first, as RunFile does.
int ScenarioRunner::RunAndReport(const Scenario& scenario, const std::string& reportPath) {
    Report report;
    if (!Run(scenario, report)) return 1;
    // Energy is divided by 1000 for the log only; the JSON keeps the full figure, so 25 kJ here is
    // 25000 there.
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
    // An empty path asks for the log lines alone and counts as success.
    if (reportPath.empty()) return 0;
    std::string why;
    if (!WriteWhole(reportPath, ToJson(report).dump(2) + "\n", why)) {
        engine::Log::Error("scenario ", report.scenario, ": cannot write the report to ", reportPath, " (", why, ")");
        return 3;
    }
    return 0;
}
