/*
 * Plays the whole game from a script, a recording or live input and reports what happened. Run
 * loads the script, opens graphics if pictures are wanted, loads scene 0 and hands over to
 * PlayRun::Go. Each turn of Go's loop puts the due input into the engine's queue, runs one frame,
 * then takes the marks, expectations and screenshots that are due. Snapshot turns the game's state
 * into JSON and Check compares it with what a step expects; failures are gathered and decide the
 * report and the exit code.
 */
#include "app/PlayRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <time.h>

#include "app/PlayScript.h"
#include "app/Viewer.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/Camera.h"
#include "engine/physics/Physics.h"
#include "packages/carkit/CarKitSettings.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/RectTransform.h"
#include "game/softbody/BeamSolver.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionListener.h"
#include "game/modes/MissionsManager.h"
#include "game/state/ExpManager.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "engine/ui/Text.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/MessageObject.h"
#include "game/ui/MessagesManager.h"
#include "packages/vehicle/VehicleController.h"

using engine::SceneObject;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// CPU time this thread has used, in milliseconds (the main loop's own work, not other programs').
double ThreadCpuMs() {
    // Only the difference between two readings on the same thread means anything; Go takes one on
    // each side of a frame.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The process's peak resident memory so far, in MiB.
double PeakRssMB() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // Linux gives ru_maxrss in KiB, hence the division by 1024.
    return static_cast<double>(use.ru_maxrss) / 1024.0;
}

// Frame count, mean, median, 95th percentile and largest of a list of frame times.
json Spread(std::vector<double> ms) {
    // With no frames there is nothing to divide by or index, so the answer holds the count alone
    // and none of the other keys.
    if (ms.empty()) return {{"frames", 0}};
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // Picks an actual sample at index q * n, rounded down, without interpolating. With 10 samples
    // p50 is index 5 and p95 is index 9, the largest. The min keeps the index inside the list even
    // for q = 1.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))]; };
    return {{"frames", ms.size()}, {"mean", sum / static_cast<double>(ms.size())}, {"p50", at(0.5)}, {"p95", at(0.95)}, {"max", ms.back()}};
}

// Wall-clock time of every scene load: from the unload of the old scene to the new one woken, and
// to the end of the first frame that ran it.
class LoadTimer : public engine::EngineModule {
public:
    struct Load {
        std::string scene;
        double loadMs = 0;
        // Stays -1 if the run ends before the scene's first frame is over.
        double toFirstFrameMs = -1;
    };
    std::vector<Load> loads;
    // The clock starts at the unload, so loadMs includes taking the old scene down.
    void OnSceneUnloading(engine::Scene&) override { start_ = Clock::now(); }
    void OnSceneLoaded(engine::Scene& s) override {
        loads.push_back({s.name(), Ms(start_, Clock::now()), -1});
        waiting_ = true;
    }
    void OnEndOfFrame() override {
        if (!waiting_ || loads.empty()) return;
        // The frame that loaded the scene ends here too; the first frame of the scene is the next.
        if (++framesSince_ < 2) return;
        loads.back().toFirstFrameMs = Ms(start_, Clock::now());
        waiting_ = false;
        framesSince_ = 0;
    }

private:
    // Counts from the timer's creation until a first unload resets it. Go adds the timer after Run
    // has loaded scene 0, so that load is not in the list; bootToMenuMs covers the time from
    // process start.
    Clock::time_point start_ = Clock::now();
    bool waiting_ = false;
    int framesSince_ = 0;
};

// The object whose path ends with the given one ("popupMain/Play" or a bare name), active,
// found depth-first from the roots.
SceneObject* FindElement(const std::string& query) {
    // "popupMain/Play" becomes the parts popupMain and Play; a bare name becomes a single part.
    std::vector<std::string> parts;
    for (std::size_t a = 0;;) {
        const std::size_t b = query.find('/', a);
        parts.push_back(query.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    std::vector<SceneObject*> stack;
    // Roots, and children further down, are pushed in reverse because the stack hands back the
    // last one first. Objects are thus visited in scene order, and of several matches the first in
    // that order is returned.
    const auto roots = SceneObject::AllRoots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Skips the children too, since nothing below an inactive object is active in the
        // hierarchy.
        if (!o->activeInHierarchy()) continue;
        bool match = true;
        const SceneObject* p = o;
        // Compares from the last part upwards through the direct parents, so no level may be left
        // out of a path. If the parents run out before the parts do, p is null and the object does
        // not match.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part, p = p ? p->parent() : nullptr)
            if (!p || p->name != *part) {
                match = false;
                break;
            }
        if (match) return o;
        const auto& kids = o->children();
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(k->get());
    }
    return nullptr;
}

json Vec(const engine::Vector3& v) { return {v.x, v.y, v.z}; }

// Describes the car being driven, or gives JSON null when there is none; Check relies on that null
// to tell the two apart.
json CarState() {
    vehicle::VehicleController* vc = vehicle::VehicleController::Active();
    if (!vc) return nullptr;
    SceneObject* car = vc->gameObject();
    json c;
    c["name"] = car->name;
    c["speed"] = vc->Speed();
    c["speedKmh"] = vc->Speed() * 3.6f;
    c["position"] = Vec(car->transform()->position());
    double sum = 0, max = 0;
    int nodes = 0, shrunk = 0;
    for (PostProcessJpint* node : car->GetComponentsInChildren<PostProcessJpint>(true)) {
        // A node without a joint adds no displacement but is still counted, so the mean runs over
        // all the nodes. One node of four moved by 0.2 m gives a mean of 0.05 and a maximum of
        // 0.2.
        if (auto* joint = node->joint.get()) {
            const double d = engine::Vector3::Distance(joint->connectedAnchor, node->baseAnchorPos);
            sum += d;
            max = std::max(max, d);
        }
        ++nodes;
    }
    // A beam counts as shrunk when its length is below its initial length by more than 1e-5, a
    // margin that keeps rounding from counting as damage.
    if (auto* beams = car->GetComponentInChildren<BeamSolver>(true))
        for (const BeamSolver::Connection& b : beams->beams)
            if (b.distance < b.initialVector.magnitude() - 1e-5f) ++shrunk;
    c["damage"] = {{"maxDisplacement", max}, {"meanDisplacement", nodes ? sum / nodes : 0.0}, {"beamsShrunk", shrunk}, {"nodes", nodes}};
    return c;
}

// These words go into snapshots and are compared with the text in scripts, so changing one changes
// what existing scripts must say.
const char* StateName(SessionData::GameStates s) {
    switch (s) {
    case SessionData::GameStates::Menu: return "Menu";
    case SessionData::GameStates::Garage: return "Garage";
    case SessionData::GameStates::Playmode: return "Playmode";
    case SessionData::GameStates::None: return "None";
    }
    return "None";
}

const char* ModeName(SessionData::Modes m) {
    switch (m) {
    case SessionData::Modes::Free: return "Free";
    case SessionData::Modes::Mission: return "Mission";
    case SessionData::Modes::MapEditor: return "MapEditor";
    case SessionData::Modes::None: return "None";
    }
    return "None";
}

// Requires the menu state, the main popup visible and a scene other than the first in the build
// order, so the boot scene cannot end the boot timing early.
bool MenuShown() {
    BeamCanvas* c = BeamCanvas::Instance.get();
    SessionData* s = SessionData::Instance.get();
    return c && s && s->CurrentGameState == SessionData::GameStates::Menu && c->popupMain && c->popupMain->activeInHierarchy() &&
           engine::SceneManager::GetActiveScene().buildIndex() > 0;
}

// One pressed input waiting for its release.
struct Release {
    // Due time in seconds of the run, on the same scale as now in Go.
    double at = 0;
    engine::InputEvent event;
};

// One run from first frame to report. It keeps references to the engine, options and script, so
// these must outlive it; Run holds them until Go has returned.
class PlayRun {
public:
    PlayRun(engine::Engine& e, const PlayRunner::Options& o, const PlayScript& s, Clock::time_point start)
        : engine_(e), opt_(o), script_(s), start_(start) {}

    int Go();

private:
    // The event only waits in the queue here; the game sees it in the next engine frame. Events
    // keep the order in which they are injected.
    void Inject(const engine::InputEvent& e) {
        engine::InputState::Get().queue().push_back(e);
    }
    // Carries out one input or setting step. False means that the step had nothing to act on, and
    // Go then aborts the run, since later steps would act on the wrong screen.
    bool Apply(const PlayScript::Step& s, double now);
    void AfterFrame(double now);
    // Records a failure and lets the run continue, so one report can list several. Any entry here
    // makes Go return 1.
    void Fail(const std::string& what) {
        engine::Log::Error("play: ", what);
        failures_.push_back(what);
    }

    engine::Engine& engine_;
    const PlayRunner::Options& opt_;
    const PlayScript& script_;
    Clock::time_point start_;
    std::vector<Release> releases_;
    std::vector<std::string> failures_;
    json marks_ = json::array();
    // One flag per step and, below, one per screenshot, so that each is handled once although it
    // stays due in all later frames.
    std::vector<bool> done_;
    std::vector<bool> shotTaken_;
    std::vector<double> playCpuMs_;
    // Each click or touch takes a new finger number, so touches that overlap in time are not
    // confused.
    int nextFinger_ = 0;
    bool aborted_ = false;
};

bool PlayRun::Apply(const PlayScript::Step& s, double now) {
    using Kind = PlayScript::Kind;
    using engine::InputEvent;
    const std::string where = "steps[" + std::to_string(s.entry) + "]";
    // Queues the opposite event after the hold. A negative hold queues nothing, and the input
    // stays as it is until another step changes it.
    auto release = [&](InputEvent up) {
        if (s.hold >= 0) releases_.push_back({now + s.hold, std::move(up)});
    };
    switch (s.kind) {
    case Kind::Click:
    case Kind::Touch: {
        engine::Vector2 p = s.point;
        // A named target is looked up when the step comes due, so it is pressed where the layout
        // has it at that moment.
        if (!s.hasPoint) {
            SceneObject* o = FindElement(s.target);
            if (!o) {
                Fail(where + ": no active element \"" + s.target + "\" at " + std::to_string(now) + " s");
                return false;
            }
            auto* rt = o->GetComponent<engine::RectTransform>();
            if (!rt) {
                Fail(where + ": \"" + s.target + "\" is not a UI element");
                return false;
            }
            p = rt->worldRect().center();
        }
        InputEvent down;
        down.type = InputEvent::Type::Touch;
        down.index = nextFinger_++;
        down.phase = engine::TouchPhase::Began;
        down.value = {p.x, p.y, 0};
        Inject(down);
        // Copied from the press, so it lifts the same finger at the same point.
        InputEvent up = down;
        up.phase = engine::TouchPhase::Ended;
        // A click lets go in the next frame; a touch after its hold.
        releases_.push_back({s.kind == Kind::Click ? now : now + s.hold, up});
        return true;
    }
    case Kind::Key:
    case Kind::Button: {
        InputEvent e;
        e.type = s.kind == Kind::Key ? InputEvent::Type::Key : InputEvent::Type::GamepadButton;
        e.key = s.key;
        e.index = s.index;
        // A pad button means little without a pad, so a connection event goes into the queue ahead
        // of the press.
        if (s.kind == Kind::Button && !engine::Input::gamepadConnected()) {
            InputEvent c;
            c.type = InputEvent::Type::GamepadConnected;
            c.down = true;
            Inject(c);
        }
        // With a hold the event is always a press, and release lifts it later. Without one the
        // step says itself whether the button goes down or up, so a press and its release can be
        // two separate steps.
        e.down = s.hold >= 0 ? true : s.down;
        Inject(e);
        InputEvent up = e;
        up.down = false;
        release(up);
        return true;
    }
    case Kind::Axis: {
        if (!engine::Input::gamepadConnected()) {
            InputEvent c;
            c.type = InputEvent::Type::GamepadConnected;
            c.down = true;
            Inject(c);
        }
        InputEvent e;
        e.type = InputEvent::Type::GamepadAxis;
        e.index = s.index;
        e.value = {s.value, 0, 0};
        Inject(e);
        // After the hold the axis goes back to its centre, value 0.
        InputEvent back = e;
        back.value = {};
        release(back);
        return true;
    }
    case Kind::Tilt: {
        InputEvent e;
        e.type = InputEvent::Type::Acceleration;
        e.value = s.tilt;
        Inject(e);
        InputEvent level = e;
        level.value = {0, 0, -1};  // lying flat, face up
        release(level);
        return true;
    }
    case Kind::Focus:
    case Kind::LowMemory: {
        InputEvent e;
        e.type = s.kind == Kind::Focus ? InputEvent::Type::Focus : InputEvent::Type::LowMemory;
        e.down = s.down;
        Inject(e);
        return true;
    }
    case Kind::Setting:
        // Values are numbers in the script, and the cast drops the fraction: 1.9 selects control
        // type 1. Graphic quality is also kept within 0 to 3. A label that matches none of these
        // changes nothing, and the step still counts as done.
        if (s.label == "ControlType") GameData::ControlType(static_cast<int>(s.value));
        else if (s.label == "UIScale") GameData::UIScale(s.value);
        else if (s.label == "GraphicQuality") GameData::GraphicQuality(std::clamp(static_cast<int>(s.value), 0, 3));
        return true;
    case Kind::Mark:
    case Kind::Expect: return true;  // taken after the frame
    }
    return true;
}

// Handles the steps that look at the game instead of acting on it. They run after the frame, so
// they see the effect of input injected just before it.
void PlayRun::AfterFrame(double now) {
    for (std::size_t i = 0; i < script_.steps.size(); ++i) {
        const PlayScript::Step& s = script_.steps[i];
        // The tolerance absorbs rounding in the summed time: 0.1 added ten times in double gives
        // 0.9999999999999999, and a step at 1.0 must still be due then.
        if (done_[i] || s.at > now + 1e-9) continue;
        if (s.kind != PlayScript::Kind::Mark && s.kind != PlayScript::Kind::Expect) continue;
        done_[i] = true;
        json snap = PlayRunner::Snapshot();
        json m = {{"entry", s.entry}, {"at", s.at}, {"state", snap}};
        if (s.kind == PlayScript::Kind::Mark) m["mark"] = s.label;
        else {
            m["expect"] = s.expect;
            // Check also looks into the live scene for elements and texts, so it has to run
            // straight after the snapshot, before another frame changes things.
            const auto fails = PlayRunner::Check(s.expect, snap);
            for (const auto& f : fails) Fail("steps[" + std::to_string(s.entry) + "] at " + std::to_string(s.at) + " s: " + f);
            m["ok"] = fails.empty();
        }
        marks_.push_back(std::move(m));
    }
    for (std::size_t i = 0; i < opt_.shots.size(); ++i)
        if (!shotTaken_[i] && opt_.shots[i].at <= now + 1e-9) {
            // Flagged before saving, so a picture that cannot be saved is reported once and not
            // tried again each frame.
            shotTaken_[i] = true;
            if (!Viewer::SaveShot(opt_.shots[i].path)) Fail("no screenshot for " + opt_.shots[i].path);
        }
}

int PlayRun::Go() {
    LoadTimer* timer = nullptr;
    {
        auto owned = std::make_unique<LoadTimer>();
        // The engine takes ownership of the module; this plain pointer is kept to read the load
        // times for the report.
        timer = owned.get();
        engine_.AddModule(std::move(owned));
    }
    engine_.GetOrAddModule<engine::InputModule>();
    // The recorder hears every event the input module applies, window and injected alike.
    json recorded = json::array();
    // Gathers the events of the frame in progress. The tap below holds a reference to this local,
    // which is why the tap is cleared after the loop, before the function ends.
    json pending = json::array();
    if (!opt_.record.empty())
        engine::InputModule::eventTap = [&pending](const engine::InputEvent& e) { pending.push_back(PlayScript::EventToJson(e)); };

    done_.assign(script_.steps.size(), false);
    shotTaken_.assign(opt_.shots.size(), false);
    // Without a script the run is live: it has no length and lasts until the engine is asked to
    // quit.
    const bool live = opt_.script.empty();
    const double length = live ? -1 : script_.Length();
    double now = 0;
    double bootToMenuMs = -1;
    std::size_t frameIndex = 0;
    auto last = Clock::now();
    while (!engine_.quitRequested() && !aborted_) {
        // A scripted run uses this fixed step, whatever the machine's speed, so it meets the same
        // frame times on each run. Live play and recorded frames replace it below.
        double dt = script_.frameTime;
        if (live) {
            const auto t = Clock::now();
            // There is no earlier frame to measure from the first time, so a usual 1/60 s stands
            // in for a gap of nearly 0.
            dt = frameIndex == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(t - last).count();
            last = t;
        } else if (!script_.frames.empty()) {
            // A recording sets the length of the run by its number of frames, and each frame
            // brings back its own time step and events.
            if (frameIndex >= script_.frames.size()) break;
            const PlayScript::Frame& f = script_.frames[frameIndex];
            dt = f.dt;
            for (const auto& e : f.events) Inject(e);
        } else if (now >= length - 1e-9) {
            // With a length of 1.0 and steps of 0.1 the run stops after ten frames; without the
            // tolerance, rounding would add an eleventh.
            break;
        }
        // Due presses and releases go in before the frame that sees them.
        for (auto it = releases_.begin(); it != releases_.end();)
            if (it->at <= now + 1e-9) {
                // Releases go in before this turn's new steps. A click's release, queued by Apply
                // further down with the present time, is therefore found here one turn later, and
                // the game sees press and release in separate frames.
                Inject(it->event);
                it = releases_.erase(it);
            } else {
                ++it;
            }
        for (std::size_t i = 0; i < script_.steps.size(); ++i) {
            const PlayScript::Step& s = script_.steps[i];
            if (done_[i] || s.at > now + 1e-9 || s.kind == PlayScript::Kind::Mark || s.kind == PlayScript::Kind::Expect) continue;
            done_[i] = true;
            // The remaining due steps are still applied, but the loop ends before another frame is
            // run.
            if (!Apply(s, now)) aborted_ = true;
        }
        if (aborted_) break;
        const auto frameStart = Clock::now();
        const double cpuBefore = ThreadCpuMs();
        engine_.Frame(dt);
        // The cost of a frame of play: a car driven and the game running.
        if (vehicle::VehicleController::Active() && engine::Time::timeScale() > 0) playCpuMs_.push_back(ThreadCpuMs() - cpuBefore);
        ++frameIndex;
        // Advances by the time the engine counted and not by the dt asked for, so step times keep
        // to the engine's own clock.
        now += engine_.time().unscaledDeltaTime;
        if (!opt_.record.empty()) {
            // Stores the engine's own step with the events it applied in that frame, the same pair
            // that a replay feeds back.
            recorded.push_back({{"dt", engine_.time().unscaledDeltaTime}, {"events", pending}});
            pending = json::array();
        }
        // Only the first sight of the menu counts; going back to it later does not change the
        // figure.
        if (bootToMenuMs < 0 && MenuShown()) bootToMenuMs = Ms(start_, Clock::now());
        AfterFrame(now);
        // A script shown in a window is slowed to real time so it can be watched. Headless runs go
        // as fast as they can, and live play already measures real time. A frame that took longer
        // than dt does not wait.
        if (!opt_.headless && !live) std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt)));
    }
    engine::InputModule::eventTap = nullptr;
    // A step later than the end of the run must not pass unnoticed, above all an expectation that
    // was never tested. After an abort this is skipped, since the cause is already on the list.
    for (std::size_t i = 0; i < script_.steps.size(); ++i)
        if (!done_[i] && !aborted_) Fail("steps[" + std::to_string(script_.steps[i].entry) + "] at " + std::to_string(script_.steps[i].at) + " s never came: the run ended at " + std::to_string(now) + " s");
    for (std::size_t i = 0; i < opt_.shots.size(); ++i)
        if (!shotTaken_[i] && !aborted_) Fail("the screenshot at " + std::to_string(opt_.shots[i].at) + " s never came: the run ended at " + std::to_string(now) + " s");

    json report;
    report["script"] = live ? json(nullptr) : json(opt_.script);
    report["frames"] = frameIndex;
    // The sum of the engine's unscaled frame times. In a headless scripted run it can be far more
    // than the time that passed on the clock.
    report["realSeconds"] = now;
    report["ok"] = failures_.empty();
    report["failures"] = failures_;
    report["marks"] = marks_;
    report["end"] = PlayRunner::Snapshot();
    json loads = json::array();
    for (const auto& l : timer->loads) loads.push_back({{"scene", l.scene}, {"loadMs", l.loadMs}, {"toFirstFrameMs", l.toFirstFrameMs}});
    report["timings"] = {{"bootToMenuMs", bootToMenuMs}, {"sceneLoads", loads}, {"playFrameCpuMs", Spread(playCpuMs_)},
                         {"peakRssMB", PeakRssMB()}};
    if (!opt_.report.empty()) {
        std::ofstream out(opt_.report);
        out << report.dump(1) << "\n";
        // A file that could not be opened leaves the stream failed as well, so this one test
        // covers opening and writing.
        if (!out) {
            engine::Log::Error("play: cannot write the report to ", opt_.report);
            return 1;
        }
    }
    if (!opt_.record.empty()) {
        json rec = {{"window", {script_.width, script_.height}}, {"frames", recorded}};
        std::ofstream out(opt_.record);
        out << rec.dump() << "\n";
        if (!out) {
            engine::Log::Error("play: cannot write the recording to ", opt_.record);
            return 1;
        }
        engine::Log::Info("play: recorded ", frameIndex, " frames to ", opt_.record);
    }
    engine::Log::Info("play: ", frameIndex, " frames, ", now, " s; ", failures_.empty() ? "every expectation held" : std::to_string(failures_.size()) + " failures");
    // The exit code follows the failures: 0 with none, otherwise 1. Run adds 2 for a script that
    // cannot be read.
    return failures_.empty() ? 0 : 1;
}

// Takes null or text as 0 instead of letting the JSON library throw on a wrong type.
double Num(const json& j) { return j.is_number() ? j.get<double>() : 0.0; }

} // namespace

namespace {
// The mission being played: its index, stars and phase; null outside a mission.
json MissionState() {
    MissionsManager* manager = MissionsManager::Instance.get();
    Mission* m = manager ? manager->currentMission.get() : nullptr;
    if (!m) return nullptr;
    json goals = json::array();
    // Listeners that no longer exist are skipped, so goals may hold fewer entries than the mission
    // has listeners.
    for (const auto& l : m->listeners)
        if (MissionListener* g = l.get()) goals.push_back({{"value", g->GetValue()}, {"target", g->GetTarget()}});
    return {{"index", m->missionIndex}, {"stars", m->currentStars}, {"started", m->isStarted}, {"triggered", m->isTriggered},
            {"over", m->isOver}, {"won", m->isWin}, {"timeLeft", m->time}, {"goals", goals}};
}
} // namespace

namespace {
// What the running game does with the settings: quality level and the renderer's shadows, the
// master mixer level, the main camera's far plane, the frame-rate cap and the gravity.
json AppliedSettings() {
    // Reads the values from the running systems, not from the saved settings, so a test can tell
    // that a setting was really applied. The shadow, mixer and far-plane entries appear only if
    // their source exists.
    json a;
    a["qualityLevel"] = engine::QualitySettings::GetQualityLevel();
    if (engine::Engine::HasCurrent())
        if (auto* render = engine::Engine::Current().GetModule<engine::RenderModule>()) {
            const engine::RenderQuality q = render->quality();
            a["shadows"] = q.shadows;
            a["shadowDistance"] = q.shadowDistance;
        }
    float db = 0;
    if (const auto& group = carkit::CarKitSettings::Instance().audioMixer; group && group->mixer().GetFloat("volume", db)) a["mixerDb"] = db;
    if (engine::Camera* cam = engine::Camera::main()) a["farClip"] = cam->farClipPlane;
    a["frameRateCap"] = engine::Application::targetFrameRate();
    // Turned positive, so gravity of -9.81 along y is reported as 9.81.
    a["gravity"] = -engine::Physics::gravity().y;
    return a;
}
} // namespace

// Collects the state into one JSON object without changing the game. Managers may be missing, as
// they can be between scenes, so each is tested before use.
json PlayRunner::Snapshot() {
    json s;
    s["scene"] = engine::SceneManager::GetActiveScene().name();
    if (SessionData* sd = SessionData::Instance.get()) {
        s["state"] = StateName(sd->CurrentGameState);
        s["mode"] = ModeName(sd->CurrentMode);
        s["currentScene"] = sd->currentScene;
        s["currentSpawn"] = sd->currentSpawn;
        s["currentCar"] = sd->currentCar;
    } else {
        s["state"] = nullptr;
        s["mode"] = nullptr;
    }
    json popups = json::array();
    if (BeamCanvas* c = BeamCanvas::Instance.get()) {
        // Pairs each name with a pointer to the canvas's reference, so a new popup needs only a
        // new entry here to be reported. Popups that are missing or inactive are left out.
        const std::pair<const char*, const engine::Ref<SceneObject>*> all[] = {
            {"popupPause", &c->popupPause}, {"popupLoading", &c->popupLoading}, {"popupCars", &c->popupCars},
            {"popupSpawns", &c->popupSpawns}, {"popupBroken", &c->popupBroken}, {"popupHelpPC", &c->popupHelpPC},
            {"popupMain", &c->popupMain}, {"popupGarage", &c->popupGarage}, {"popupUnlocked", &c->popupUnlocked},
            {"popupMap", &c->popupMap}, {"missionPopup", &c->missionPopup}, {"popupMissions", &c->popupMissions},
            {"popupModes", &c->popupModes}, {"popupSettings", &c->popupSettings}};
        for (const auto& [name, ref] : all)
            if (SceneObject* o = ref->get(); o && o->activeInHierarchy()) popups.push_back(name);
        s["canvas"] = c->gameObject()->name;
    }
    s["popups"] = popups;
    json notes = json::array();
    // Takes the messages on show and those still queued, so an expected notification is found even
    // while it waits its turn.
    if (MessagesManager* m = MessagesManager::Instance.get()) {
        for (const auto& r : m->messagesObjects)
            if (MessageObject* o = r.get(); o && o->messageText) notes.push_back(o->messageText->text);
        for (const auto& r : m->messagesQueue)
            if (MessageObject* o = r.get(); o && o->messageText) notes.push_back(o->messageText->text);
    }
    s["notifications"] = notes;
    s["timeScale"] = engine::Time::timeScale();
    s["gameTime"] = engine::Time::timeAsDouble();
    s["car"] = CarState();
    s["mission"] = MissionState();
    json stored = json::object();
    stored[GameConstants::TotalExp] = PrefsSaver::GetFloat(GameConstants::TotalExp, 0);
    stored[GameConstants::CurrentCar] = PrefsSaver::GetInt(GameConstants::CurrentCar, 0);
    stored[GameConstants::CarsOpened] = PrefsSaver::GetInt(GameConstants::CarsOpened, 0);
    if (auto data = GameData::missionsData())
        for (std::size_t i = 0; i < data->missions.size(); ++i) {
            const std::string key = GameConstants::MissionStarsKey(static_cast<int>(i));
            stored[key] = PrefsSaver::GetInt(key, 0);
        }
    // The default of -1 marks a setting that was never saved, apart from a saved 0. Progress
    // values above use 0, which is also where a new player starts.
    for (const char* key : {GameConstants::GraphicQuality, GameConstants::Units, GameConstants::FPSLimit, GameConstants::GearBox,
                            GameConstants::ControlType, GameConstants::Traffic})
        stored[key] = PrefsSaver::GetInt(key, -1);
    for (const char* key : {GameConstants::VolumeFx, GameConstants::RenderDist, GameConstants::GForce, GameConstants::UIScale})
        stored[key] = PrefsSaver::GetFloat(key, -1);
    const int car = PrefsSaver::GetInt(GameConstants::CurrentCar, 0);
    // The colour is saved under a key that depends on the current car but reported under one fixed
    // name, so scripts need not know the car's number.
    stored["CurrentCar_Color"] = PrefsSaver::GetInt(GameConstants::CarColorKey(car), -1);
    s["stored"] = stored;
    s["applied"] = AppliedSettings();
    if (ExpManager* exp = ExpManager::Instance.get()) s["experience"] = exp->expCurrent;
    return s;
}

// Returns one message for each expectation that does not hold; an empty list means success. Only
// the keys present in the step are tested, and a key not named in this function has no effect.
std::vector<std::string> PlayRunner::Check(const json& e, const json& snap) {
    std::vector<std::string> out;
    // Compares whole JSON values, so the number 1 matches 1.0 but not the text "1".
    auto same = [&](const char* key) {
        if (!e.contains(key)) return;
        if (snap[key] != e[key]) out.push_back(std::string(key) + " is " + snap[key].dump() + ", expected " + e[key].dump());
    };
    same("scene");
    same("state");
    same("mode");
    same("currentScene");
    same("currentSpawn");
    same("currentCar");
    auto has = [&](const std::string& p) {
        for (const auto& q : snap["popups"])
            if (q == p) return true;
        return false;
    };
    if (auto it = e.find("popups"); it != e.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string() && !has(p.get<std::string>())) out.push_back("popup " + p.dump() + " is not open (open: " + snap["popups"].dump() + ")");
    if (auto it = e.find("noPopups"); it != e.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string() && has(p.get<std::string>())) out.push_back("popup " + p.dump() + " is open");
    if (auto it = e.find("notification"); it != e.end() && it->is_string()) {
        bool found = false;
        // A part of the message is enough, which lets a script leave out numbers that vary.
        for (const auto& n : snap["notifications"]) found = found || n.get<std::string>().find(it->get<std::string>()) != std::string::npos;
        if (!found) out.push_back("no notification says " + it->dump() + " (shown: " + snap["notifications"].dump() + ")");
    }
    if (auto it = e.find("timeScale"); it != e.end() && std::abs(Num(*it) - Num(snap["timeScale"])) > 1e-4)
        out.push_back("time scale is " + snap["timeScale"].dump() + ", expected " + it->dump());
    const json& car = snap["car"];
    if (auto it = e.find("car"); it != e.end() && it->is_boolean() && it->get<bool>() != !car.is_null())
        out.push_back(car.is_null() ? "no car is driven" : "a car is driven");
    const bool needCar = e.contains("minSpeed") || e.contains("maxSpeed") || e.contains("minDamage") || e.contains("maxDamage");
    // The tests after this read fields of the car, which null does not have. Returning here also
    // leaves out the checks further down, so this message may not be the only difference.
    if (needCar && car.is_null()) {
        out.push_back("no car is driven, so speed and damage cannot be checked");
        return out;
    }
    // Limits are inclusive and in metres per second: a speed of exactly 10 passes a minSpeed of
    // 10. The damage limits work the same way on the largest node displacement in metres.
    if (auto it = e.find("minSpeed"); it != e.end() && Num(car["speed"]) < Num(*it))
        out.push_back("speed " + car["speed"].dump() + " m/s is below " + it->dump());
    if (auto it = e.find("maxSpeed"); it != e.end() && Num(car["speed"]) > Num(*it))
        out.push_back("speed " + car["speed"].dump() + " m/s is above " + it->dump());
    if (auto it = e.find("minDamage"); it != e.end() && Num(car["damage"]["maxDisplacement"]) < Num(*it))
        out.push_back("damage (largest node displacement) " + car["damage"]["maxDisplacement"].dump() + " m is below " + it->dump());
    if (auto it = e.find("maxDamage"); it != e.end() && Num(car["damage"]["maxDisplacement"]) > Num(*it))
        out.push_back("damage (largest node displacement) " + car["damage"]["maxDisplacement"].dump() + " m is above " + it->dump());
    // Whole numbers and fractions share one comparison, with 0.001 of slack for values saved as
    // floats.
    if (auto it = e.find("stored"); it != e.end() && it->is_object())
        for (auto k = it->begin(); k != it->end(); ++k)
            if (std::abs(Num(snap["stored"][k.key()]) - Num(*k)) > 1e-3)
                out.push_back("stored " + k.key() + " is " + snap["stored"][k.key()].dump() + ", expected " + k->dump());
    if (auto it = e.find("minStored"); it != e.end() && it->is_object())
        for (auto k = it->begin(); k != it->end(); ++k)
            if (Num(snap["stored"][k.key()]) < Num(*k))
                out.push_back("stored " + k.key() + " is " + snap["stored"][k.key()].dump() + ", below " + k->dump());
    if (auto it = e.find("mission"); it != e.end() && it->is_object()) {
        // Mission fields must match exactly, with no tolerance, so timeLeft is hard to expect
        // while the clock runs.
        const json& m = snap["mission"];
        if (m.is_null()) out.push_back("no mission is played");
        else
            for (auto k = it->begin(); k != it->end(); ++k)
                if (m[k.key()] != *k) out.push_back("mission " + k.key() + " is " + m[k.key()].dump() + ", expected " + k->dump());
    }
    if (auto it = e.find("applied"); it != e.end() && it->is_object())
        for (auto k = it->begin(); k != it->end(); ++k) {
            const json& have = snap["applied"][k.key()];
            // Switches must match exactly, while numbers may differ by up to 0.05: gravity of 9.81
            // satisfies an expected 9.8. A value that is not a number fails when a number is
            // expected.
            const bool differs = k->is_boolean() ? have != *k : (!have.is_number() || std::abs(Num(have) - Num(*k)) > 0.05);
            if (differs) out.push_back("applied " + k.key() + " is " + have.dump() + ", expected " + k->dump());
        }
    for (const char* key : {"shown", "hidden"})
        if (auto it = e.find(key); it != e.end() && it->is_array())
            for (const auto& p : *it) {
                const bool shown = p.is_string() && FindElement(p.get<std::string>()) != nullptr;
                // One test serves both lists: being shown is right for "shown" and wrong for
                // "hidden", so a message is added when the two disagree.
                if (shown != (std::string(key) == "shown")) out.push_back(p.dump() + (shown ? " is shown" : " is not shown"));
            }
    if (auto it = e.find("text"); it != e.end() && it->is_object())
        for (auto k = it->begin(); k != it->end(); ++k) {
            SceneObject* o = FindElement(k.key());
            // The Text must sit on the found object itself, not on a child. A missing or inactive
            // object is reported as having no text.
            auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
            if (!t) out.push_back("no text shown at " + k.key());
            else if (k->is_string() && t->text.find(k->get<std::string>()) == std::string::npos)
                out.push_back(k.key() + " says \"" + t->text + "\", not " + k->dump());
        }
    return out;
}

// Sets everything up in the order it depends on: script, graphics, screen size and safe area,
// first scene, then the run.
int PlayRunner::Run(engine::Engine& engine, const Options& o, Clock::time_point processStart) {
    // Without a script file this keeps its default values, which still supply the window size and
    // safe area for live play.
    PlayScript script;
    if (!o.script.empty()) {
        std::string error;
        if (!PlayScript::Load(o.script, script, error)) {
            std::fprintf(stderr, "crumple: bad play script: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<engine::Window> window;
    // Graphics are opened for a window or for screenshots; a headless run that asks for neither
    // skips them.
    const bool pictures = !o.headless || !o.shots.empty();
    if (pictures) {
        Viewer::Options v;
        v.headless = o.headless;
        // The first path only tells OpenGraphics that pictures are wanted; the shots themselves
        // are saved by AfterFrame at their times.
        v.screenshot = o.shots.empty() ? std::string() : o.shots.front().path;
        v.quality = o.quality;
        v.width = script.width;
        v.height = script.height;
        if (!Viewer::OpenGraphics(engine, v, window)) return 1;
    }
    // With no window to give a size, the script's size is set by hand, so the UI is laid out for
    // the same dimensions. This and the safe area come before the scene load, so the first layout
    // already has them.
    if (!window) engine::Screen::SetSize(script.width, script.height);
    engine::Screen::SetSafeAreaInsets(script.safeArea[0], script.safeArea[1], script.safeArea[2], script.safeArea[3]);
    if (engine::SceneManager::sceneCountInBuildSettings() == 0) {
        engine::Log::Error("crumple: the build order (content/scenes/build.json) lists no scene");
        return 1;
    }
    engine::SceneManager::LoadScene(0);
    // Carries out the requested load at once, so the first scene is in place before Go applies
    // steps at time 0.
    engine.PerformSceneLoad();
    int code = PlayRun(engine, o, script, processStart).Go();
    // The renderer drops the window's graphics first, because the window is destroyed when this
    // function returns.
    if (pictures) engine.GetOrAddModule<engine::RenderModule>().UseNullBackend();
    return code;
}
