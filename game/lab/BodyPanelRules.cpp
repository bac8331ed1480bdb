/*
 * Sorts faces of the car body into a surface and a panel by where their centres lie. Classify
 * turns the centre into a height above the ground, then runs two independent chains of tests, so
 * one panel can carry several surfaces. In each chain the first match returns, so the order of the
 * tests is part of the rules. Limits come from the loft's shape and its width and top line at the
 * face's z; the loft is held by reference and must outlive this object.
 */
#include "game/lab/BodyPanelRules.h"

#include <algorithm>
#include <cmath>

using engine::Vector3;
using Band = BodyLoft::Band;
using Panel = BodyPart::Panel;
using Surface = BodyPart::Surface;

namespace {
constexpr float kLampReach = 0.14f;  // how far lamps wrap round the corners onto the sides
}

BodyPart BodyPanelRules::Classify(const Vector3& c, Place place, Band band, int k) const {
    // The shape's heights count from the ground, but c.y counts from the body's origin: y 0.2 with
    // the origin 0.5 up gives 0.7.
    const float height = c.y + loft_.groundToOrigin();
    BodyPart p;
    p.surface = SurfaceOf(c, height, place, band, k);
    p.panel = PanelOf(c, height, place, band, k);
    return p;
}

BodyPart::Surface BodyPanelRules::SurfaceOf(const Vector3& c, float height, Place place, Band band, int k) const {
    const CarBodyShape& s = loft_.shape();
    if (place == Place::Under) return Surface::Trim;
    const float w = loft_.HalfWidth(c.z);
    const float ax = std::fabs(c.x);
    const float top = loft_.Top(c.z);
    // Must match the shoulder in BodyLoft::Ring, or the rules and the rings disagree on where the
    // glasshouse starts.
    const float shoulder = std::min(s.shoulder, top - 0.05f);
    if (place == Place::Shell) {
        if (band == Band::Under && k == 0) return Surface::Trim;
        // Over the top: the windscreen and the rear window, clear of the roof's rounded edge.
        if (band == Band::Top && k >= 2) {
            // z falls toward the rear, so front is the larger limit of a range.
            if (c.z < s.windscreen.front - 0.03f && c.z > s.windscreen.rear + 0.03f) return Surface::Glass;
            if (c.z < s.rearWindow.front - 0.02f && c.z > s.rearWindow.rear + 0.03f && height >= s.rearWindowBottom)
                return Surface::Glass;
        }
        // Side windows: the glasshouse between its lowest and highest rows, where it is tall, with
        // a pillar at every door seam.
        if (band == Band::Glasshouse && k >= 1 && k <= BodyLoft::kGlasshouse - 2 && s.sideWindows.Contains(c.z) &&
            top - shoulder > 0.25f) {
            // Starts at door 1, so only seams between doors get a pillar. A seam at z 0.2 keeps
            // centres between 0.15 and 0.25 out of the glass; they fall through to the tests
            // below.
            bool pillar = false;
            for (std::size_t d = 1; d < s.doors.size(); ++d) pillar |= std::fabs(c.z - s.doors[d].front) < 0.05f;
            if (!pillar) return Surface::Glass;
        }
    }
    const bool front = place == Place::FrontFace || (place == Place::Shell && c.z > loft_.front() - kLampReach);
    const bool rear = place == Place::RearFace || (place == Place::Shell && c.z < loft_.rear() + kLampReach);
    const bool face = place == Place::FrontFace || place == Place::RearFace;
    const bool sides = place == Place::Shell && (band == Band::Side || band == Band::Glasshouse);
    if ((face || sides) && front) {
        // Widths are shares of the local half width and ax drops the sign, so both sides match: w
        // 0.9 puts the lamp between 0.405 and 0.837.
        if (s.headLamps.Contains(height) && ax > 0.45f * w && ax < 0.93f * w) return Surface::HeadLamp;
        if (height < s.headLamps.low - 0.01f && height > s.headLamps.low - 0.07f && ax > 0.68f * w && ax < 0.93f * w)
            return Surface::Indicator;
        if (place == Place::FrontFace && ax < 0.38f * w && height > s.headLamps.low && height < s.headLamps.high)
            return Surface::Trim;  // grille
    }
    if ((face || sides) && rear) {
        if (s.tailLamps.Contains(height) && ax > 0.5f * w && ax < 0.95f * w) return Surface::TailLamp;
        if (height < s.tailLamps.low - 0.01f && height > s.tailLamps.low - 0.06f && ax > 0.62f * w && ax < 0.95f * w)
            return Surface::Indicator;
    }
    // Lower valances and the bumpers' rubbing strips.
    if ((front || rear) && height < s.sill + 0.09f) return Surface::Trim;
    if ((front || rear) && (face || band == Band::Side) && std::fabs(height - s.bumperTop) < 0.025f) return Surface::Trim;
    return Surface::Paint;
}

BodyPart::Panel BodyPanelRules::PanelOf(const Vector3& c, float height, Place place, Band band, int k) const {
    const CarBodyShape& s = loft_.shape();
    const bool left = c.x < 0;
    if (place == Place::Under) return Panel::Body;
    if (place == Place::FrontFace) return height < std::min(s.shoulder, loft_.Top(c.z) - 0.05f) - 0.02f ? Panel::FrontBumper : Panel::Bonnet;
    if (place == Place::RearFace) return height < s.bumperTop ? Panel::RearBumper : Panel::Boot;
    const bool low = band == Band::Under || band == Band::Side;
    const bool upper = band == Band::Glasshouse || band == Band::Top;
    if (c.z > s.frontBumperRear && low) return Panel::FrontBumper;
    // Side faces above this limit fall through and can still become a door or Body.
    if (c.z < s.rearBumperFront && low && height < s.bumperTop + 0.02f) return Panel::RearBumper;
    if (c.z > s.cowl && upper) return Panel::Bonnet;
    if (c.z < s.bootFront && upper) return Panel::Boot;
    // Rows 0 to 4 of the glasshouse go with the door, which takes in the window rows 1 to 4; row 5
    // stays with the body as the frame above.
    if (band == Band::Side || (band == Band::Glasshouse && k < BodyLoft::kGlasshouse - 1)) {
        for (std::size_t d = 0; d < s.doors.size() && d < 2; ++d)
            if (s.doors[d].Contains(c.z)) {
                if (d == 0) return left ? Panel::DoorFL : Panel::DoorFR;
                return left ? Panel::DoorRL : Panel::DoorRR;
            }
    }
    // Reached only when no door claimed the face; without doors this stretch stays Body.
    if (band == Band::Side && !s.doors.empty() && c.z > s.doors.front().front && c.z <= s.frontBumperRear)
        return left ? Panel::FenderL : Panel::FenderR;
    return Panel::Body;
}
