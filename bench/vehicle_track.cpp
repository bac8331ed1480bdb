// Track runs of each catalogue car on a flat test track: 0-100 km/h, top speed, braking from
// 100 km/h, and steady cornering at 50 km/h on a 40 m radius. Each benchmark is one scripted run;
// the results are the counters (the timing is the cost of simulating the run).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "packages/vehicle/VehicleAssembler.h"
#include "packages/vehicle/VehicleController.h"

using namespace engine;
using vehicle::VehicleController;
using vehicle::VehicleSetup;

namespace {

struct CarDef {
    std::string name;
    float mass;
    Vector3 box;  // chassis box size
    VehicleSetup setup;
};

std::vector<CarDef> Cars() {
    std::vector<CarDef> cars;
    {
        CarDef c{"Hatch", 1100, {1.7f, 0.6f, 3.9f}, {}};
        c.setup.peakTorque = 140;
        c.setup.revLimiterRpm = 6300;
        c.setup.frontAxle = 1.25f;
        c.setup.rearAxle = -1.25f;
        cars.push_back(c);
    }
    {
        CarDef c{"Sedan", 1420, {1.78f, 0.6f, 4.55f}, {}};
        c.setup.peakTorque = 210;
        c.setup.revLimiterRpm = 6200;
        c.setup.frontAxle = 1.4f;
        c.setup.rearAxle = -1.35f;
        c.setup.track = 1.55f;
        c.setup.wheelRadius = 0.32f;
        c.setup.springStiffness = 42000;
        c.setup.damperStiffness = 3400;
        c.setup.forwardGears = {3.3f, 1.95f, 1.35f, 1.03f, 0.82f};
        c.setup.finalGearRatio = 3.9f;
        c.setup.aerodynamicDrag = 0.62f;
        c.setup.brakeTorque = 2900;
        cars.push_back(c);
    }
    {
        CarDef c{"Pickup", 2050, {1.85f, 0.7f, 5.1f}, {}};
        c.setup.drive = VehicleSetup::DriveType::AllWheelDrive;
        c.setup.peakTorque = 360;
        c.setup.revLimiterRpm = 5200;
        c.setup.frontAxle = 1.6f;
        c.setup.rearAxle = -1.55f;
        c.setup.track = 1.6f;
        c.setup.wheelRadius = 0.38f;
        c.setup.wheelInertia = 1.8f;
        c.setup.springLength = 0.28f;
        c.setup.springStiffness = 62000;
        c.setup.damperStiffness = 5200;
        c.setup.forwardGears = {3.8f, 2.2f, 1.45f, 1.0f, 0.78f};
        c.setup.finalGearRatio = 3.7f;
        c.setup.aerodynamicDrag = 1.05f;
        c.setup.brakeTorque = 4300;
        cars.push_back(c);
    }
    {
        CarDef c{"Coupe", 1350, {1.8f, 0.5f, 4.3f}, {}};
        c.setup.drive = VehicleSetup::DriveType::RearWheelDrive;
        c.setup.peakTorque = 320;
        c.setup.revLimiterRpm = 7200;
        c.setup.frontAxle = 1.35f;
        c.setup.rearAxle = -1.3f;
        c.setup.track = 1.56f;
        c.setup.wheelRadius = 0.32f;
        c.setup.springStiffness = 50000;
        c.setup.damperStiffness = 4000;
        c.setup.grip = 1.1f;
        c.setup.forwardGears = {3.1f, 2.05f, 1.5f, 1.17f, 0.95f, 0.8f};
        c.setup.finalGearRatio = 3.6f;
        c.setup.aerodynamicDrag = 0.58f;
        c.setup.brakeTorque = 3300;
        cars.push_back(c);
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
    auto* body = SceneObject::Create(def.name);
    body->transform()->SetPosition(at + Vector3(0, 0.45f, 0));
    auto* box = body->AddComponent<BoxCollider>();
    box->SetSize(def.box);
    box->SetCenter({0, 0.25f, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetMass(def.mass);
    rb->SetCenterOfMass({0, 0.1f, 0.1f});
    auto* car = vehicle::VehicleAssembler::Assemble(*body, def.setup);
    car->input.enabled = false;
    return car;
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
        car->vehicleRigidbody->SetVelocity(car->transform()->forward() * (100 / 3.6f));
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
        car->vehicleRigidbody->SetVelocity(car->transform()->forward() * speed);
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
            const float wheelbase = def.setup.frontAxle - def.setup.rearAxle;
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

BENCHMARK_MAIN();
