/*
 * Plays a scripted drive on a map and records what happened. RunFile reads the JSON script through
 * Load and Parse, Run brings the map into play with EnterPlay and then steps the engine at a fixed
 * frame time, and ToJson turns the collected report into the output file. Due events act on the
 * same input, session, spawner and camera objects the game uses, before the frame that shows their
 * effect. Run relies on events being in time order, which Parse sees to by sorting.
 */
#include "game/lab/FreeRide.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "game/cameras/VehicleCamera.h"
#include "game/softbody/SolverSettings.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/SpawnPoints.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/vehicle/VehicleController.h"

using engine::Log;
using engine::SceneObject;
using engine::Vector3;
using nlohmann::json;

namespace {

// Reads optional fields and remembers failure: an error is logged and clears `ok`, but reading
// goes on, so one pass can report several mistakes. It holds the file name by reference, so that
// string must outlive it.
struct Reader {
    const std::string& file;
    bool ok = true;
    void Error(const std::string& where, const std::string& what) {
        Log::Error("free ride ", file, ": ", where, ": ", what);
        ok = false;
    }
    // A missing key leaves `out` at its default. The value is converted to the field's type, so
    // 2.7 read into an int becomes 2.
    template <typename T> void Number(const json& j, const char* key, T& out, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number()) Error(where + key, "expected a number");
        else out = it->get<T>();
    }
    // Names are checked against the input system here, so Run can inject them without a check of
    // its own. A bad entry is reported and left out while the rest of the list is still read.
    void Keys(const json& j, const char* key, std::vector<std::string>& out, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_array()) {
            Error(where + key, "expected a list of key names");
            return;
        }
        for (const json& k : *it) {
            if (!k.is_string() || engine::Input::KeyFromName(k.get<std::string>()) == engine::KeyCode::None)
                Error(where + key, "unknown key " + k.dump());
            else out.push_back(k.get<std::string>());
        }
    }
};

// Names a script may use as `action`. Each needs its branch in Run: a name added only here would
// pass Parse and then do nothing.
const char* kActions[] = {"respawn", "replace", "extraCar", "changeCar", "sitIn", "changeCamera", "resetCamera", "drag", "resetOrbit",
                          "closeHelp"};

// A screenshot name is a plain file name: no folders, no way out of the shots folder.
bool SafeShotName(const std::string& name) {
    // Run appends ".png" itself, so a script gives the name without an extension.
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    // Single dots pass, so "crash.front" is accepted while "a..b" is refused.
    return name.find("..") == std::string::npos;
}

// Looks at the top level of the active scene only and returns the first match, or null.
SceneObject* RootNamed(const std::string& name) {
    for (SceneObject* r : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        if (r->name == name) return r;
    return nullptr;
}

// Uses the mode's value as an index into the name list, so the enum's values must run from 0
// without gaps in the same order as the names.
std::string ModeName(CameraMode m) { return engine::EnumNames<CameraMode>::names()[static_cast<std::size_t>(m)]; }

} // namespace

// Resets `out` first, so nothing of an earlier script survives. On false it may be partly filled
// and should not be run.
bool FreeRide::Parse(const json& doc, const std::string& file, Script& out) {
    Reader r{file};
    out = Script{};
    if (!doc.is_object()) {
        r.Error("file", "expected an object");
        return false;
    }
    // Without a name the script takes that of its file: "rides/city.json" becomes "city".
    out.name = doc.value("name", std::filesystem::path(file).stem().string());
    if (!doc.contains("map") || !doc["map"].is_string()) r.Error("map", "expected a map scene name");
    else out.map = doc["map"].get<std::string>();
    r.Number(doc, "car", out.car, "");
    r.Number(doc, "spawn", out.spawn, "");
    r.Number(doc, "duration", out.duration, "");
    r.Number(doc, "frameTime", out.frameTime, "");
    // Written as a negated range so that a NaN, which fails every comparison, is rejected as well.
    if (!(out.duration > 0 && out.duration < 3600)) r.Error("duration", "expected seconds above 0 (under an hour)");
    if (!(out.frameTime > 0 && out.frameTime <= 0.1)) r.Error("frameTime", "expected seconds in (0, 0.1]");
    if (auto ev = doc.find("events"); ev != doc.end()) {
        if (!ev->is_array()) r.Error("events", "expected a list");
        else
            for (std::size_t i = 0; i < ev->size(); ++i) {
                const json& e = (*ev)[i];
                // Prefix for the messages, so a mistake in the fourth event reads
                // "events[3].press".
                const std::string where = "events[" + std::to_string(i) + "].";
                if (!e.is_object()) {
                    r.Error(where, "expected an object");
                    continue;
                }
                Event x;
                if (!e.contains("t") || !e["t"].is_number()) r.Error(where + "t", "expected seconds");
                else x.t = e["t"].get<double>();
                r.Keys(e, "press", x.press, where);
                r.Keys(e, "release", x.release, where);
                if (auto a = e.find("action"); a != e.end()) {
                    if (!a->is_string() || std::find(std::begin(kActions), std::end(kActions), a->get<std::string>()) == std::end(kActions))
                        r.Error(where + "action", "unknown action " + a->dump());
                    else x.action = a->get<std::string>();
                }
                r.Number(e, "car", x.car, where);
                r.Number(e, "index", x.index, where);
                r.Number(e, "x", x.x, where);
                r.Number(e, "y", x.y, where);
                if (auto s = e.find("screenshot"); s != e.end()) {
                    if (!s->is_string() || !SafeShotName(s->get<std::string>()))
                        r.Error(where + "screenshot", "expected a plain file name (letters, digits, _ - .)");
                    else x.screenshot = s->get<std::string>();
                }
                // An event with a faulty field is still added; the cleared `ok` is what rejects
                // the script.
                out.events.push_back(std::move(x));
            }
    }
    // Run walks the list once with a single index, so an early event behind a late one would be
    // held up. The stable sort keeps file order among equal times, which matters when one presses
    // a key and the next releases it.
    std::stable_sort(out.events.begin(), out.events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    return r.ok;
}

bool FreeRide::Load(const std::string& path, Script& out) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("free ride: cannot read ", path);
        return false;
    }
    json doc;
    // The parser throws on malformed text; here that becomes a logged error and a false result
    // like the unreadable file above.
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        Log::Error("free ride ", path, ": ", e.what());
        return false;
    }
    return Parse(doc, path, out);
}

// Loads the map and puts it into free play. True does not promise a spawner: a map without one is
// accepted here, and Run makes that check itself.
bool FreeRide::EnterPlay(const std::string& map, int car, int spawn) {
    SessionData* session = SessionData::Instance.get();
    if (!session) session = SceneObject::Create("SessionData")->AddComponent<SessionData>();
    // The boot scene's services are not run here; the solver's tuning object is one of them.
    if (!SolverSettings::Instance) SceneObject::Create("SolverSettings")->AddComponent<SolverSettings>();
    // The session is filled before the load, so the map's objects find the mode, car and spawn
    // already chosen when they come up.
    session->CurrentGameState = SessionData::GameStates::Playmode;
    session->CurrentMode = SessionData::Modes::Free;
    session->currentCar = car;
    session->currentSpawn = spawn;
    session->currentScene = map;
    engine::SceneManager::LoadScene(map);
    // Carries out the load now, because the lines below already look for the new scene's objects.
    engine::Engine::Current().PerformSceneLoad();
    // A failed load shows only in the active scene still having another name.
    if (engine::SceneManager::GetActiveScene().name() != map) {
        Log::Error("free ride: the map \"", map, "\" did not load");
        return false;
    }
    // With this root present the scene sets up its own play mode, and doing it here too would do
    // the work twice.
    if (RootNamed("GamemodeSelector")) return true;

    // No scene flow in this scene: the play group as the flow would set it up.
    for (const char* group : {"MenuObjects", "GarageObjects"})
        if (SceneObject* g = RootNamed(group)) SceneObject::Destroy(g);
    SceneObject* play = RootNamed("PlaymodeObjects");
    if (!play) {
        Log::Error("free ride: the map \"", map, "\" has no PlaymodeObjects");
        return false;
    }
    play->SetActive(true);
    VehicleSpawner* spawner = VehicleSpawner::Instance.get();
    if (!spawner) return true;
    std::shared_ptr<engine::Template> points;
    // There is no early exit, so if several preset entries carry the map's name, the last one's
    // points count. A match without points ends in the error below.
    if (auto publisher = GameData::Publisher(); publisher && publisher->preset)
        for (const SceneInfo& info : publisher->preset->scenes)
            if (info.name == map) points = info.spawnPoints;
    if (!points) {
        Log::Error("free ride: the preset names no spawn points for \"", map, "\"");
        return false;
    }
    // The template is instantiated and its list handed to the spawner; the copy stays in the
    // scene. A template without SpawnPoints leaves the spawner's own list in place.
    SceneObject* copy = SceneObject::Instantiate(*points);
    if (auto* sp = copy->GetComponent<SpawnPoints>()) spawner->spawnPoints = sp->spawnPoints;
    return true;
}

// Returns false when the map, spawner or first car is missing or a screenshot fails. The report
// keeps whatever was gathered up to then, so it can be written in either case.
bool FreeRide::Run(const Script& script, const std::string& shotsDir, Report& report) {
    report = Report{};
    report.script = script.name;
    report.map = script.map;
    if (!EnterPlay(script.map, script.car, script.spawn)) return false;
    engine::Engine& engine = engine::Engine::Current();
    VehicleSpawner* spawner = VehicleSpawner::Instance.get();
    if (!spawner) {
        Log::Error("free ride: the map \"", script.map, "\" has no vehicle spawner in play");
        return false;
    }
    // Events and frames can change the scene, so spawner and camera are fetched through refs at
    // each use and checked for null, not kept as bare pointers.
    engine::Ref<VehicleSpawner> spawnerRef(spawner);
    VehicleCamera* cameraRig = spawner->activePlayerCamera.get();
    engine::Ref<VehicleCamera> cameraRef(cameraRig);
    // The first sampled car's height is the zero for maxHeight. It is set once, so later respawns
    // and car changes are measured from the same level.
    float spawnHeight = 0;
    bool haveSpawnHeight = false;

    auto sample = [&](double t) {
        Sample s;
        s.t = t;
        VehicleSpawner* sp = spawnerRef.get();
        if (!sp) return;
        s.cars = sp->GetNumOfVehicles();
        s.drivenIndex = sp->curCarIndex;
        SceneObject* car = sp->GetCurrentCar();
        if (car) {
            s.drivenName = car->name;
            s.carPosition = car->transform()->position();
            // From m/s to km/h: 20 becomes 72.
            if (auto* c = car->GetComponent<vehicle::VehicleController>()) s.speedKmh = c->Speed() * 3.6f;
            if (!haveSpawnHeight) {
                spawnHeight = s.carPosition.y;
                haveSpawnHeight = true;
            }
            report.maxSpeedKmh = std::max(report.maxSpeedKmh, s.speedKmh);
            report.maxHeight = std::max(report.maxHeight, s.carPosition.y - spawnHeight);
        }
        if (VehicleCamera* cam = cameraRef.get()) {
            s.cameraMode = ModeName(cam->cameraMode);
            if (engine::Camera* c = cam->actualCamera.get()) {
                s.cameraPosition = c->transform()->position();
                s.fieldOfView = c->fieldOfView;
            }
            if (car) s.cameraDistance = (s.cameraPosition - s.carPosition).magnitude();
            vehicle::VehicleController* target = cam->cameraTarget.playerVehicle.get();
            // Compares the camera's target with the car the spawner calls current, so a camera
            // left behind on another car after a change shows as false.
            s.cameraOnDrivenCar = car && target && target->gameObject() == car;
        }
        report.samples.push_back(s);
    };
    auto note = [&](double t, const std::string& what) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.2f s: ", t);
        report.log.push_back(stamp + what);
        Log::Info("free ride ", stamp, what);
    };

    // The small subtraction absorbs rounding: a quotient of 10.0000000001 counts as 10 frames, not
    // 11. The loop includes the last index, so 1 s at 0.02 s runs 51 frames and an event at
    // exactly 1 s still fires.
    const long frames = static_cast<long>(std::ceil(script.duration / script.frameTime - 1e-9));
    std::size_t next = 0;
    double nextSample = 0;
    bool ok = true;
    for (long f = 0; f <= frames; ++f) {
        // Multiplied out afresh each time, so rounding errors do not pile up over a long run.
        const double t = f * script.frameTime;
        // Pictures are collected here and taken after the frame, so they show the result of the
        // event that asked for them.
        std::vector<std::string> shots;
        bool acted = false;
        // Takes all events that are due, several per frame if need be. At 0.02 s a frame, one at
        // 0.05 s fires at 0.06 s.
        while (next < script.events.size() && script.events[next].t <= t + 1e-9) {
            const Event& e = script.events[next++];
            // Injected before the frame so that the frame sees the key. Run lifts a key only
            // through a `release` entry, so a script must let go of what it presses.
            for (const std::string& k : e.press) engine::Input::InjectKey(engine::Input::KeyFromName(k), true);
            for (const std::string& k : e.release) engine::Input::InjectKey(engine::Input::KeyFromName(k), false);
            if (!e.press.empty() || !e.release.empty()) note(t, "keys");
            VehicleSpawner* sp = spawnerRef.get();
            VehicleCamera* cam = cameraRef.get();
            SessionData* session = SessionData::Instance.get();
            if (!e.action.empty() && sp && session) {
                // Set before the action so that the call below sees the new choice. A number below
                // 0 keeps the current car, and `car` without an action has no effect.
                if (e.car >= 0) session->currentCar = e.car;
                if (e.action == "respawn") sp->RespawnVehicle();
                else if (e.action == "replace") sp->ReplaceCar();
                else if (e.action == "extraCar") sp->SpawnExtraCar();
                else if (e.action == "changeCar") sp->ChangeCar();
                else if (e.action == "sitIn") sp->SitInTheCar(sp->GetCar(e.index));
                else if (cam && e.action == "changeCamera") cam->ChangeCamera();
                else if (cam && e.action == "resetCamera") cam->ResetCameraToTps();
                else if (cam && e.action == "drag") cam->OnDrag(e.x, e.y);
                else if (cam && e.action == "resetOrbit") cam->ResetOrbit();
                else if (e.action == "closeHelp") {
                    // What the keyboard help's close button does.
                    if (BeamCanvas* hud = BeamCanvas::Instance.get())
                        if (SceneObject* help = hud->popupHelpPC.get()) help->SetActive(false);
                }
                note(t, e.action);
                acted = true;
            }
            if (!e.screenshot.empty()) shots.push_back(e.screenshot);
        }
        engine.Frame(script.frameTime);
        // Samples follow a 0.25 s grid, with an extra one after each action. The grid advances
        // from its own value, not from `t`, so it does not drift: 0.02 s frames sample at 0, 0.26
        // and 0.5 s. Parse caps a frame at 0.1 s, so one grid step per frame is enough.
        if (acted || t + 1e-9 >= nextSample) {
            // The frame has already run, so the state belongs to its end, one frame time after
            // `t`.
            sample(t + script.frameTime);
            if (t + 1e-9 >= nextSample) nextSample += 0.25;
        }
        for (const std::string& name : shots) {
            // Leaving out the folder is a choice, not a failure: the skip is logged and the result
            // stays true.
            if (shotsDir.empty()) {
                note(t, "screenshot " + name + " skipped (no shots folder)");
                continue;
            }
            engine::RenderModule* render = engine.GetModule<engine::RenderModule>();
            std::shared_ptr<engine::Texture> shot = render ? render->CaptureScreen() : nullptr;
            const std::filesystem::path file = std::filesystem::path(shotsDir) / (name + ".png");
            std::error_code ec;
            // The error code keeps a failed folder creation from throwing; the save below then
            // decides whether there is a picture.
            std::filesystem::create_directories(file.parent_path(), ec);
            if (!shot || !shot->SavePNG(file)) {
                Log::Error("free ride: no picture for screenshot \"", name, "\" (run with graphics to take screenshots)");
                // The drive goes on after a failed picture, so the remaining samples are still
                // collected, but the run counts as failed.
                ok = false;
                continue;
            }
            report.screenshots.push_back(file.string());
            note(t, "screenshot " + file.string());
        }
    }
    // The first sample is due right after the first frame, so a car has to be there by then; one
    // that appears later does not count.
    if (report.samples.empty() || report.samples.front().cars == 0) {
        Log::Error("free ride: no car appeared on \"", script.map, "\"");
        return false;
    }
    return ok;
}

json FreeRide::ToJson(const Report& r) {
    // Positions are written as plain [x, y, z] arrays.
    auto vec = [](const Vector3& v) { return json::array({v.x, v.y, v.z}); };
    json samples = json::array();
    for (const Sample& s : r.samples)
        samples.push_back({{"t", s.t}, {"cars", s.cars}, {"drivenIndex", s.drivenIndex}, {"drivenName", s.drivenName},
                           {"carPosition", vec(s.carPosition)}, {"speedKmh", s.speedKmh}, {"cameraMode", s.cameraMode},
                           {"cameraPosition", vec(s.cameraPosition)}, {"cameraDistance", s.cameraDistance},
                           {"cameraOnDrivenCar", s.cameraOnDrivenCar}, {"fieldOfView", s.fieldOfView}});
    return {{"script", r.script}, {"map", r.map}, {"log", r.log}, {"screenshots", r.screenshots},
            {"maxSpeedKmh", r.maxSpeedKmh}, {"maxHeight", r.maxHeight}, {"samples", samples}};
}

// Gives a process exit code: 0 for a good run, 1 when the script cannot be loaded or the run
// fails, 3 when the report cannot be written, which takes precedence over a failed run.
int FreeRide::RunFile(const std::string& scriptPath, const std::string& reportPath, const std::string& shotsDir) {
    Script script;
    if (!Load(scriptPath, script)) return 1;
    Report report;
    const bool ok = Run(script, shotsDir, report);
    // Null when the run ended before its first sample; the summary then prints 0 cars and "-" for
    // the camera.
    const Sample* last = report.samples.empty() ? nullptr : &report.samples.back();
    std::printf("free ride \"%s\" on %s: %zu events, top speed %.0f km/h, highest %.1f m above the spawn, %d cars at the end, camera %s\n",
                script.name.c_str(), script.map.c_str(), script.events.size(), report.maxSpeedKmh, report.maxHeight,
                last ? last->cars : 0, last ? last->cameraMode.c_str() : "-");
    // Written after a failed run too, since its log and samples help to find the cause.
    if (!reportPath.empty()) {
        std::ofstream out(reportPath);
        out << ToJson(report).dump(2) << '\n';
        // Also catches a file that never opened, because the stream stays in its failed state
        // through the write.
        if (!out) {
            Log::Error("free ride: cannot write the report ", reportPath);
            return 3;
        }
    }
    return ok ? 0 : 1;
}
