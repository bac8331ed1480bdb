/*
 * Builds a drivable car on an existing body from one setup. It creates four wheel objects, adds a
 * controller that refers to them, rescales the controller's default engine, clutch and gearbox to
 * the requested figures, and optionally hangs lamps on the body. The scaling works on whatever
 * defaults the components start with, so changing those defaults also changes the assembled cars.
 */
#include "packages/vehicle/VehicleAssembler.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "packages/vehicle/LightSource.h"
#include "packages/vehicle/VehicleController.h"

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

namespace vehicle {

const char* VehicleAssembler::WheelName(int index) {
    static const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    return index >= 0 && index < 4 ? names[index] : "";
}

namespace {
// Creates a lamp as a child object and registers it in the given group, through which the lights
// manager reaches it.
LightSource* Lamp(SceneObject& parent, const std::string& name, const Vector3& at, const Color& color, float intensity,
                  LightGroup& group) {
    SceneObject* o = SceneObject::Create(name, parent.transform());
    o->transform()->SetLocalPosition(at);
    auto* l = o->AddComponent<LightSource>();
    l->color = color;
    l->intensity = intensity;
    group.lightSources.emplace_back(l);
    return l;
}
} // namespace

VehicleController* VehicleAssembler::Assemble(SceneObject& body, const VehicleSetup& s) {
    // The controller comes last so that it finds its wheels and body when it wakes.
    std::vector<WheelController*> wheels;
    for (int i = 0; i < 4; ++i) {
        // Indices run front left, front right, rear left, rear right, matching WheelName: the
        // first two are front and the even ones are left, at negative x.
        const bool front = i < 2, left = i % 2 == 0;
        SceneObject* o = SceneObject::Create(WheelName(i), body.transform());
        o->transform()->SetLocalPosition({left ? -s.track * 0.5f : s.track * 0.5f, s.anchorHeight, front ? s.frontAxle : s.rearAxle});
        SceneObject* visual = SceneObject::Create("Visual", o->transform());
        SceneObject* hub = SceneObject::Create("Hub", o->transform());
        auto* w = o->AddComponent<WheelController>();
        w->radius = s.wheelRadius;
        w->width = s.wheelWidth;
        w->inertia = s.wheelInertia;
        w->springLength = s.springLength;
        w->springStiffness = s.springStiffness;
        w->damperStiffness = s.damperStiffness;
        w->tyre.forwardGrip = w->tyre.sideGrip = s.grip;
        w->axle = front ? 0 : 1;
        w->steerCoefficient = front ? 1.0f : 0.0f;
        // The comparison covers both two-wheel layouts: with front-wheel drive it holds for front
        // wheels, and otherwise for rear wheels.
        const bool driven = s.drive == VehicleSetup::DriveType::AllWheelDrive ||
                            (front == (s.drive == VehicleSetup::DriveType::FrontWheelDrive));
        w->powerCoefficient = driven ? 1.0f : 0.0f;
        w->brakeCoefficient = front ? 1.0f : s.rearBrakeShare;
        w->handbrakeCoefficient = front ? 0.0f : 1.0f;
        w->visual = visual;
        w->nonRotatingVisual = hub;
        wheels.push_back(w);
    }

    auto* vc = body.AddComponent<VehicleController>();
    // Starting from an empty list keeps any wheel already in it from being listed twice, and fixes
    // the order to that of the loop above.
    vc->wheels.clear();
    for (WheelController* w : wheels) vc->wheels.emplace_back(w);
    CarEngine& e = vc->powertrain.engine;
    // Measured before the curve is rescaled. If the default curve gives 200 at 4500 rpm and the
    // setup asks for 300, every torque point is multiplied by 1.5. The floor of 1 guards the
    // division.
    const float torqueScale = s.peakTorque / std::max(1.0f, e.CurveTorque(4500));
    // Has to be taken before the limiter is overwritten below, or the scale would be 1.
    const float rpmScale = s.revLimiterRpm / e.revLimiterRpm;
    for (auto& p : e.torqueCurve) p = {p.x * rpmScale, p.y * torqueScale};
    e.revLimiterRpm = s.revLimiterRpm;
    e.maxRpm *= rpmScale;
    // Clutch capacity grows with the torque, so a stronger engine does not simply slip the clutch.
    vc->powertrain.clutch.torqueCapacity *= torqueScale;
    // The cap keeps a high-revving engine from needing far more rpm to pull away: a scale of 1.5
    // raises this by only 1.2.
    vc->powertrain.clutch.engagementRpm *= std::min(rpmScale, 1.2f);
    Transmission& t = vc->powertrain.transmission;
    t.forwardGears = s.forwardGears;
    t.finalGearRatio = s.finalGearRatio;
    // Stays at least 400 rpm under the limiter, so that full-throttle upshifts can happen before
    // it: a 6000 limiter allows at most 5600.
    t.upshiftRpm = std::min(t.upshiftRpm * rpmScale, s.revLimiterRpm - 400);
    t.downshiftRpm *= rpmScale;
    vc->aerodynamicDrag = s.aerodynamicDrag;
    vc->brakes.maxTorque = s.brakeTorque;
    vc->steering.maximumSteerAngle = s.maximumSteerAngle;
    if (s.drive == VehicleSetup::DriveType::RearWheelDrive) vc->powertrain.differential.type = Differential::Type::LimitedSlip;

    if (s.lamps) {
        SceneObject* lamps = SceneObject::Create("Lamps", body.transform());
        LightsManager& m = vc->lightsManager;
        const Color white(1, 0.97f, 0.9f, 1), red(1, 0.05f, 0.02f, 1), amber(1, 0.55f, 0, 1);
        const float x = s.lampSpacing * 0.5f, y = s.lampHeight;
        // Takes the values -1 and 1, mirroring each lamp across the centre line. With a spacing of
        // 1.2, headlamps sit at 0.6 either side, high beams at 0.48 and indicators at 0.7.
        for (int side = -1; side <= 1; side += 2) {
            const char* lr = side < 0 ? "L" : "R";
            Lamp(*lamps, std::string("Head") + lr, {side * x, y, s.frontLamps}, white, 1, m.lowBeamLights);
            Lamp(*lamps, std::string("HighBeam") + lr, {side * x * 0.8f, y, s.frontLamps}, white, 2, m.highBeamLights);
            Lamp(*lamps, std::string("Tail") + lr, {side * x, y, s.rearLamps}, red, 0.4f, m.tailLights);
            Lamp(*lamps, std::string("Brake") + lr, {side * x, y, s.rearLamps}, red, 1, m.brakeLights);
            Lamp(*lamps, std::string("Reverse") + lr, {side * x * 0.6f, y, s.rearLamps}, white, 0.8f, m.reverseLights);
            // Front and rear indicators of one side share a group, so they are switched together.
            LightGroup& blinkers = side < 0 ? m.leftBlinkers : m.rightBlinkers;
            Lamp(*lamps, std::string("IndicatorF") + lr, {side * (x + 0.1f), y, s.frontLamps}, amber, 1, blinkers);
            Lamp(*lamps, std::string("IndicatorR") + lr, {side * (x + 0.1f), y, s.rearLamps}, amber, 1, blinkers);
        }
    }
    return vc;
}

} // namespace vehicle
