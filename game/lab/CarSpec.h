#pragma once
#include <string>

#include "game/lab/CarBodyShape.h"
#include "packages/vehicle/VehicleSetup.h"

// The measurements and tuning of one procedurally built car (metres, kilograms, newtons).
// The body's origin sits groundToOrigin above the ground when the car rests on its chassis box.
struct CarSpec {
    std::string name = "Hatch";

    // Exterior.
    float length = 3.9f;
    float width = 1.7f;
    float height = 1.45f;
    float groundToOrigin = 0.6f;
    float beltHeight = 0.78f;    // top of the doors above the ground
    float bumperHeight = 0.32f;  // node row of the bumpers and sills above the ground
    float roofFront = 0.45f;     // roof nodes: z of the front and rear row (body frame)
    float roofRear = -1.05f;

    // Car body.
    float bodyMass = 1200;
    float crushFront = 1.1f;  // node travel at the front and rear before the chassis box (the cabin) is hit
    float crushSide = 0.3f;   // same at the sides

    // Nodes: mass, collider radius, the joint's pull toward the rest position. A contact makes
    // the body count five times heavier for a node's joint, so the node must be heavy enough
    // (about 1 % of the body) for the contact solver to hold it against a wall. The spring is
    // stiff enough that a car rolling into a wall at 5 m/s dents little more than a corner; the
    // force cap keeps a fast hit from stopping the body in one step, so the nodes crumple down
    // toward the chassis box the further the faster (about 0.5 m at 10 m/s, 0.9 m at 40 m/s).
    float nodeMass = 12;
    float nodeRadius = 0.12f;
    float jointSpring = 2e6f;      // N/m, for a 1200 kg body (the presets scale it with the mass)
    float jointDamper = 40000;     // N·s/m: little rebound off a wall, and crumples alike left and right
    float jointMaxForce = 1.5e5f;  // N per axis
    float linkRange = 1.25f;       // nodes closer than this are linked by a beam

    // Parts that come off: how far (m) the bone carrying a panel must move from its rest place
    // for the panel to hang loose and to tear off, and how far a wheel's node for the wheel to go.
    float panelSwayDistance = 0.03f;
    float panelTearOffDistance = 0.17f;
    float wheelTearOffDistance = 0.2f;
    // How many node stations further back than usual the panels' carrying nodes sit: a long nose
    // folds further before its parts give.
    int carrierShift = 0;

    // Engine: how far (m) the front axle row (the nodes just ahead of the engine) must dent for
    // the engine to smoke, and to burn. Each car's nose gives in its own way (its mass, its
    // length), so each car sets its own: a 15 m/s wall hit smokes, a 30 m/s one burns.
    float engineSmokeDent = 0.025f;
    float engineFireDent = 0.2f;

    // Driving: the car stands on four wheels (vehicle package) with its chassis box `clearance`
    // above the ground, the origin still groundToOrigin up. The wheels' places, the suspension's
    // height and the lamps follow from the measurements above; the rest of `vehicle` is tuning.
    bool drivable = true;
    float clearance = 0.16f;
    vehicle::VehicleSetup vehicle;

    // The visible body (see CarBodyBuilder); a car without a profile has none.
    CarBodyShape body;
};
