#pragma once
#include <string>
#include <vector>

// The outer shape of a procedurally built car body, as the loft reads it (metres; z along the car,
// forward positive, from the body's centre; heights above the ground). The profile's and the plan's
// points run from the front end to the rear end; a profile point with a `floor` opens the body
// there into a bed of that floor height (a pickup's load bed).
struct CarBodyShape {
    struct ProfilePoint {
        float z = 0;
        float top = 1;    // height of the body's top line (bonnet, roof, boot deck, bed rails)
        float floor = 0;  // above 0: an open bed whose floor lies this high
    };
    struct PlanPoint {
        float z = 0;
        float halfWidth = 0.85f;  // at the shoulder
    };
    // A cross-section: how far the top of the body draws in from the shoulder.
    struct Section {
        float z = 0;
        float roofWidth = 0.8f;  // half width at the top edge, as a share of the shoulder's
    };
    // A stretch along the car (z from front to rear: front > rear).
    struct Span {
        float front = 0;
        float rear = 0;
        bool Contains(float z) const { return z <= front && z >= rear; }
    };
    // A band of heights.
    struct Band {
        float low = 0;
        float high = 0;
        bool Contains(float y) const { return y >= low && y <= high; }
    };

    std::vector<ProfilePoint> profile;  // side profile, front to rear
    std::vector<PlanPoint> plan;        // plan outline, front to rear
    std::vector<Section> sections;      // cross-sections, front to rear
    float sill = 0.3f;                  // bottom edge of the body above the ground
    float shoulder = 0.9f;              // belt line: where the side turns in toward the top

    // Glass: windscreen and rear window over the top, side windows between the pillars.
    Span windscreen{1.0f, 0.45f};
    Span rearWindow{-1.1f, -1.6f};
    float rearWindowBottom = 0;  // lowest height of rear glass (0: any)
    Span sideWindows{0.75f, -0.95f};

    // Panels: where the bumpers, bonnet and boot end, the doors' spans (one or two per side).
    float frontBumperRear = 1.6f;  // z where the front bumper ends
    float rearBumperFront = -1.6f;
    float cowl = 1.0f;             // z of the bonnet's rear edge
    float bootFront = -1.6f;       // z of the boot lid's or tailgate's front edge
    bool tailgate = false;         // the rear lid is a tailgate (takes the rear window along)
    std::vector<Span> doors;       // per side, front to rear
    float bumperTop = 0.5f;        // upper edge of the bumpers' faces

    // The cabin's stretch: a dark interior fills it below the windows.
    Span cabin{0.95f, -1.6f};

    // Lamps, as height bands on the front and rear faces.
    Band headLamps{0.68f, 0.8f};
    Band tailLamps{0.78f, 0.95f};
};
