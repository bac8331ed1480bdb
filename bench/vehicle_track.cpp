// Track runs of each catalogue car (built by the car builder) on a flat test track: 0-100 km/h, top speed, braking from
// 100 km/h, and steady cornering at 50 km/h on a 40 m radius. Each benchmark is one scripted run;
// the results are the counters (the timing is the cost of simulating the run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "engine/assets/Template.h"
#include "game/lab/CarBuilder.h"
#include "game/softbody/SolverSettings.h"
#include "packages/vehicle/VehicleController.h"

using namespace engine;
using vehicle::VehicleController;

namespace {

// The catalogue's cars as the car builder makes their templates (soft-body nodes included).
struct CarDef {
    std::string name;
    CarSpec spec;
    std::shared_ptr<Template> tmpl;
};

std::vector<CarDef>& Cars() {
    static std::vector<CarDef> cars;
    if (cars.empty()) {
        Engine e;  // the builder needs a running engine
        for (const std::string& name : CarBuilder::PresetNames()) {
            CarDef c;
            c.name = name;
            CarBuilder::Preset(name, c.spec);
            c.tmpl = CarBuilder::BuildTemplate(c.spec);
            cars.push_back(c);
        }
    }
    return cars;
}

// A flat track of 50 m tiles (ray tests against one huge box lose precision).
void Track(int across, int along) {
    auto* root = SceneObject::Create("Track");
    for (int x = 0; x < across; ++x)
        for (int z = 0; z < along; ++z) {
            auto* t = SceneObject::Create("Tile", root->transform());
            t->transform()->SetLocalPosition({(x - across * 0.5f + 0.5f) * 50, -0.5f, z * 50.0f - 100});
            t->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
        }
}

VehicleController* MakeCar(const CarDef& def, const Vector3& at) {
    if (!SolverSettings::Instance) SceneObject::Create("SolverSettings")->AddComponent<SolverSettings>();
    SceneObject* car = SceneObject::Instantiate(*def.tmpl, at + Vector3(0, def.spec.groundToOrigin + 0.01f, 0), Quaternion::identity());
    auto* vc = car->GetComponent<VehicleController>();
    vc->input.enabled = false;
    return vc;
}

void Step(Engine& e, int frames = 1) { e.RunFrames(frames, 0.02); }

struct Results {
    float zeroToHundred = -1, topSpeed = 0, braking = -1;
    float cornerSpeed = 0, cornerRadius = 0, cornerLateralG = 0, cornerSteer = 0, cornerSlip = 0;
};

Results Run(const CarDef& def) {
    Results r;
    {
        // Straight line: 0-100, then on to top speed.
        Engine e;
        Track(2, 110);
        VehicleController* car = MakeCar(def, {0, 0, -80});
        Step(e, 25);
        car->input.SetThrottle(1);
        float t = 0, last = 0, stall = 0;
        while (t < 90 && stall < 3) {
            Step(e);
            t += 0.02f;
            const float kmh = car->SpeedSigned() * 3.6f;
            if (r.zeroToHundred < 0 && kmh >= 100) r.zeroToHundred = t;
            r.topSpeed = std::max(r.topSpeed, kmh);
            if (static_cast<int>(t * 50) % 50 == 0) {
                stall = kmh - last < 0.2f ? stall + 1 : 0;  // less than 0.2 km/h gained in a second
                last = kmh;
            }
        }
    }
    {
        // Braking from 100 km/h with the brake pedal down.
        Engine e;
        Track(2, 6);
        VehicleController* car = MakeCar(def, {0, 0, -80});
        Step(e, 25);
        for (auto* b : car->gameObject()->GetComponentsInChildren<Rigidbody>()) b->SetVelocity(car->transform()->forward() * (100 / 3.6f));
        for (auto* w : car->ActiveWheels()) w->angularVelocity = 100 / 3.6f / w->radius;
        const Vector3 from = car->transform()->position();
        car->input.SetBrakes(1);
        for (int i = 0; i < 1000 && car->Speed() > 0.05f; ++i) Step(e);
        r.braking = Vector3::Distance(from, car->transform()->position());
    }
    {
        // Steady cornering: follow a 40 m circle at 50 km/h (pure pursuit steering, speed held
        // on the throttle), then average over ten seconds.
        Engine e;
        Track(6, 6);
        const float radius = 40, speed = 50 / 3.6f;
        const Vector3 centre(radius, 0, 40);
        VehicleController* car = MakeCar(def, {0, 0, 40});
        Step(e, 25);
        for (auto* b : car->gameObject()->GetComponentsInChildren<Rigidbody>()) b->SetVelocity(car->transform()->forward() * speed);
        for (auto* w : car->ActiveWheels()) w->angularVelocity = speed / w->radius;
        int samples = 0;
        for (int i = 0; i < 1500; ++i) {
            const Vector3 p = car->transform()->position();
            Vector3 fromCentre(p.x - centre.x, 0, p.z - centre.z);
            const float angle = std::atan2(fromCentre.x, fromCentre.z);
            const float ahead = angle - 9.0f / radius;  // clockwise, 9 m ahead along the circle
            const Vector3 target(centre.x + radius * std::sin(ahead), 0, centre.z + radius * std::cos(ahead));
            const Vector3 local = car->transform()->InverseTransformPoint(target);
            const float alpha = std::atan2(local.x, local.z);
            const float wheelbase = car->wheels[0]->transform()->localPosition().z - car->wheels[2]->transform()->localPosition().z;
            const float want = std::atan(2 * wheelbase * std::sin(alpha) / 9.0f) * 57.29578f;
            const Vector3 lv = car->LocalVelocity();
            const float slip = lv.z > 3 ? std::atan2(lv.x, lv.z) * 57.29578f : 0;
            const float maxAngle = car->steering.MaxAngleAt(car->SpeedSigned());
            car->input.SetSteering((want - slip) / maxAngle);
            const float v = car->SpeedSigned();
            car->input.SetThrottle(std::clamp((speed - v) * 0.8f + 0.25f, 0.0f, 1.0f));
            Step(e);
            if (i >= 1000) {
                ++samples;
                r.cornerSpeed += car->Speed() * 3.6f;
                r.cornerRadius += fromCentre.magnitude();
                const Vector3 w = car->vehicleRigidbody->angularVelocity();
                r.cornerLateralG += car->Speed() * std::fabs(w.y) / 9.81f;
                r.cornerSteer += std::fabs(car->steering.angle);
                r.cornerSlip += std::fabs(slip);
            }
        }
        r.cornerSpeed /= samples;
        r.cornerRadius /= samples;
        r.cornerLateralG /= samples;
        r.cornerSteer /= samples;
        r.cornerSlip /= samples;
    }
    return r;
}

void TrackRun(benchmark::State& state) {
    const auto cars = Cars();
    const CarDef& def = cars[static_cast<std::size_t>(state.range(0))];
    Results r;
    for (auto _ : state) r = Run(def);
    state.SetLabel(def.name);
    state.counters["0-100_s"] = r.zeroToHundred;
    state.counters["top_kmh"] = r.topSpeed;
    state.counters["brake100_m"] = r.braking;
    state.counters["corner_kmh"] = r.cornerSpeed;
    state.counters["corner_R_m"] = r.cornerRadius;
    state.counters["corner_g"] = r.cornerLateralG;
    state.counters["steer_deg"] = r.cornerSteer;
    state.counters["slip_deg"] = r.cornerSlip;
}

} // namespace

BENCHMARK(TrackRun)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The cars carry engine sounds; the runs are silent.
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
