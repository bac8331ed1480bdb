/*
 * Holds the fixed body measurements of four cars and hands one out by name. Fields that a car does
 * not set keep the defaults of CarBodyShape, so the sedan and the coupe have no tailgate and no
 * lower limit on rear glass. The profile, plan and section lists must each run from front to rear.
 */
#include "game/lab/CarBodyPresets.h"

namespace {

CarBodyShape Hatch() {
    CarBodyShape b;
    b.profile = {{1.95f, 0.78f}, {1.9f, 0.84f}, {1.7f, 0.88f}, {1.3f, 0.91f}, {1.0f, 0.94f}, {0.45f, 1.4f},
                 {0.2f, 1.445f}, {-0.4f, 1.45f}, {-0.8f, 1.43f}, {-1.3f, 1.38f}, {-1.65f, 1.27f}, {-1.85f, 1.06f},
                 {-1.95f, 0.94f}};
    b.plan = {{1.95f, 0.7f}, {1.88f, 0.78f}, {1.7f, 0.83f}, {1.3f, 0.85f}, {-1.5f, 0.85f}, {-1.85f, 0.82f}, {-1.95f, 0.76f}};
    // The second number is a share of the plan's half width: 0.8 of 0.85 m makes the roof's edge
    // 0.68 m from the centre line.
    b.sections = {{1.95f, 0.85f}, {1.0f, 0.88f}, {0.45f, 0.8f}, {-1.05f, 0.8f}, {-1.95f, 0.86f}};
    b.sill = 0.3f;
    b.shoulder = 0.92f;
    b.windscreen = {0.98f, 0.47f};
    b.rearWindow = {-1.05f, -1.8f};
    b.rearWindowBottom = 1.04f;
    b.sideWindows = {0.9f, -1.2f};
    b.frontBumperRear = 1.68f;
    b.rearBumperFront = -1.68f;
    b.cowl = 1.0f;
    b.bootFront = -1.02f;
    b.tailgate = true;
    // The two spans meet at -0.12, so front and rear door share an edge with no strip of body
    // between them.
    b.doors = {{0.92f, -0.12f}, {-0.12f, -0.92f}};
    b.bumperTop = 0.5f;
    b.headLamps = {0.62f, 0.75f};
    b.tailLamps = {0.74f, 0.9f};
    b.cabin = {0.95f, -1.75f};
    return b;
}

CarBodyShape Sedan() {
    CarBodyShape b;
    // The ends must agree with the car's length in CarBuilder: 2.275 is half of 4.55. The fall
    // from 1.41 to 1.03 is the rear window's slope, and the nearly level run after it is the boot
    // deck.
    b.profile = {{2.275f, 0.8f}, {2.22f, 0.86f}, {2.0f, 0.9f}, {1.5f, 0.93f}, {1.15f, 0.96f}, {0.55f, 1.41f},
                 {0.3f, 1.445f}, {-0.5f, 1.45f}, {-0.9f, 1.41f}, {-1.55f, 1.03f}, {-2.05f, 1.0f}, {-2.2f, 0.97f},
                 {-2.275f, 0.88f}};
    b.plan = {{2.275f, 0.72f}, {2.2f, 0.82f}, {2.0f, 0.87f}, {1.6f, 0.89f}, {-1.8f, 0.89f}, {-2.15f, 0.86f}, {-2.275f, 0.78f}};
    b.sections = {{2.275f, 0.86f}, {1.15f, 0.88f}, {0.55f, 0.78f}, {-0.9f, 0.78f}, {-1.55f, 0.9f}, {-2.275f, 0.9f}};
    b.sill = 0.3f;
    b.shoulder = 0.94f;
    b.windscreen = {1.13f, 0.57f};
    b.rearWindow = {-0.92f, -1.5f};
    b.sideWindows = {1.0f, -1.2f};
    b.frontBumperRear = 1.95f;
    b.rearBumperFront = -1.95f;
    b.cowl = 1.15f;
    b.bootFront = -1.55f;
    b.doors = {{1.2f, 0.05f}, {0.05f, -1.0f}};
    b.bumperTop = 0.5f;
    b.headLamps = {0.63f, 0.76f};
    b.tailLamps = {0.68f, 0.84f};
    b.cabin = {1.1f, -1.45f};
    return b;
}

CarBodyShape Pickup() {
    CarBodyShape b;
    // The drop from 1.73 to 1.15 within 3 cm is the cab's back wall. The points with a third value
    // open the bed, its floor at 0.8, which is 0.35 m below the rails.
    b.profile = {{2.55f, 1.02f},  {2.5f, 1.07f},         {2.25f, 1.1f},       {1.8f, 1.12f},  {1.3f, 1.16f},
                 {0.85f, 1.68f},  {0.6f, 1.745f},        {-0.1f, 1.75f},       {-0.3f, 1.73f}, {-0.33f, 1.15f, 0.8f},
                 {-2.42f, 1.15f, 0.8f}, {-2.45f, 1.15f}, {-2.55f, 1.12f}};
    b.plan = {{2.55f, 0.78f}, {2.48f, 0.86f}, {2.25f, 0.91f}, {1.9f, 0.925f}, {-2.45f, 0.925f}, {-2.55f, 0.9f}};
    // The jump from 0.82 to 0.97 falls on the same 3 cm as the cab's back wall, so the cab leans
    // in while the bed's sides stay almost upright.
    b.sections = {{2.55f, 0.9f}, {1.3f, 0.9f}, {0.85f, 0.82f}, {-0.3f, 0.82f}, {-0.33f, 0.97f}, {-2.55f, 0.97f}};
    b.sill = 0.42f;
    b.shoulder = 1.08f;
    b.windscreen = {1.28f, 0.87f};
    b.rearWindow = {-0.28f, -0.36f};
    // The back wall reaches down to the rails at 1.15, so this limit keeps the glass in its upper
    // part.
    b.rearWindowBottom = 1.3f;
    b.sideWindows = {1.1f, -0.22f};
    b.frontBumperRear = 2.25f;
    b.rearBumperFront = -2.35f;
    b.cowl = 1.3f;
    b.bootFront = -2.42f;
    b.tailgate = true;
    b.doors = {{1.45f, 0.3f}, {0.3f, -0.28f}};
    b.bumperTop = 0.7f;
    b.headLamps = {0.82f, 0.97f};
    b.tailLamps = {0.85f, 1.1f};
    // Ends just ahead of the back wall, which keeps the dark interior block out of the open bed.
    b.cabin = {1.25f, -0.27f};
    return b;
}

CarBodyShape Coupe() {
    CarBodyShape b;
    b.profile = {{2.15f, 0.7f},  {2.1f, 0.76f},   {1.85f, 0.81f},  {1.4f, 0.85f},  {0.95f, 0.89f}, {0.25f, 1.27f},
                 {-0.1f, 1.3f},  {-0.55f, 1.27f}, {-1.65f, 0.98f}, {-2.0f, 0.96f}, {-2.1f, 0.93f}, {-2.15f, 0.84f}};
    b.plan = {{2.15f, 0.72f}, {2.08f, 0.82f}, {1.85f, 0.88f}, {1.5f, 0.9f}, {-1.6f, 0.9f}, {-2.05f, 0.87f}, {-2.15f, 0.8f}};
    b.sections = {{2.15f, 0.86f}, {0.95f, 0.86f}, {0.25f, 0.74f}, {-0.55f, 0.74f}, {-1.65f, 0.88f}, {-2.15f, 0.9f}};
    b.sill = 0.28f;
    b.shoulder = 0.86f;
    b.windscreen = {0.93f, 0.27f};
    b.rearWindow = {-0.57f, -1.45f};
    b.sideWindows = {0.85f, -1.0f};
    b.frontBumperRear = 1.85f;
    b.rearBumperFront = -1.85f;
    b.cowl = 0.95f;
    b.bootFront = -1.6f;
    // A single span per side is what makes CarBodyBuilder name the panels as for a two-door car.
    b.doors = {{1.05f, -0.3f}};
    b.bumperTop = 0.45f;
    b.headLamps = {0.56f, 0.67f};
    b.tailLamps = {0.64f, 0.79f};
    b.cabin = {0.9f, -1.4f};
    return b;
}

} // namespace

// Names must match exactly, including case. On false, `out` is left as it was.
bool CarBodyPresets::Shape(const std::string& name, CarBodyShape& out) {
    if (name == "Hatch") out = Hatch();
    else if (name == "Sedan") out = Sedan();
    else if (name == "Pickup") out = Pickup();
    else if (name == "Coupe") out = Coupe();
    else return false;
    return true;
}
