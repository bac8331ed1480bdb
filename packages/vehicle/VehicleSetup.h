#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

namespace vehicle {

// The measurements and tuning a car builder gives a vehicle: where the four wheels sit, their
// suspension and tyres, which wheels drive, and the engine, gearbox and brakes in broad strokes.
// VehicleAssembler turns it into a vehicle controller with wheels and lamps on a car body.
struct VehicleSetup {
    enum class DriveType { FrontWheelDrive = 0, RearWheelDrive = 1, AllWheelDrive = 2 };

    // Layout, in the body's frame (metres).
    float frontAxle = 1.3f;       // z of the front wheels
    float rearAxle = -1.3f;       // z of the rear wheels
    float track = 1.5f;           // x distance between left and right wheels
    float anchorHeight = 0;       // y of the suspension tops (the wheel objects)
    // Wheels and suspension (each wheel).
    float wheelRadius = 0.31f;
    float wheelWidth = 0.2f;
    float wheelInertia = 1.1f;
    float springLength = 0.22f;
    float springStiffness = 36000;
    float damperStiffness = 2900;
    float grip = 1;               // tyre grip, both directions
    // Drive.
    DriveType drive = DriveType::FrontWheelDrive;
    float peakTorque = 156;       // N·m; the engine's torque curve is scaled to it
    float revLimiterRpm = 6700;   // the curve's rpm are scaled to it
    std::vector<float> forwardGears = {3.45f, 2.05f, 1.40f, 1.05f, 0.84f};
    float finalGearRatio = 4.1f;
    float aerodynamicDrag = 0.68f;  // drag coefficient × frontal area, m²
    // Brakes and steering.
    float brakeTorque = 2400;     // N·m at a front wheel
    float rearBrakeShare = 0.65f; // rear wheels' brake torque relative to the front
    float maximumSteerAngle = 34;
    // Lamps at the body's corners: z of the front and rear lamps, x distance between left and
    // right, y height. No lamps when `lamps` is off.
    bool lamps = true;
    float frontLamps = 1.9f;
    float rearLamps = -1.9f;
    float lampSpacing = 1.3f;
    float lampHeight = 0.1f;

    template <class V> void Fields(V& v) {
        v("frontAxle", frontAxle);
        v("rearAxle", rearAxle);
        v("track", track);
        v("anchorHeight", anchorHeight);
        v("wheelRadius", wheelRadius);
        v("wheelWidth", wheelWidth);
        v("wheelInertia", wheelInertia);
        v("springLength", springLength);
        v("springStiffness", springStiffness);
        v("damperStiffness", damperStiffness);
        v("grip", grip);
        v("drive", drive);
        v("peakTorque", peakTorque);
        v("revLimiterRpm", revLimiterRpm);
        v("forwardGears", forwardGears);
        v("finalGearRatio", finalGearRatio);
        v("aerodynamicDrag", aerodynamicDrag);
        v("brakeTorque", brakeTorque);
        v("rearBrakeShare", rearBrakeShare);
        v("maximumSteerAngle", maximumSteerAngle);
        v("lamps", lamps);
        v("frontLamps", frontLamps);
        v("rearLamps", rearLamps);
        v("lampSpacing", lampSpacing);
        v("lampHeight", lampHeight);
    }
};

} // namespace vehicle

template <> struct engine::EnumNames<vehicle::VehicleSetup::DriveType> {
    static std::vector<std::string> names() { return {"FrontWheelDrive", "RearWheelDrive", "AllWheelDrive"}; }
};
