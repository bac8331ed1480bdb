#pragma once
#include <vector>

#include "engine/math/Vector3.h"
#include "game/lab/CarBodyShape.h"

// The car body's shell as rings across the car at stations along it. A ring runs from the left
// sill up the side, over the shoulder and the top and down to the right sill, always with the same
// number of points per band, so a band (the side below the belt, the glasshouse, the top) is a
// fixed run of ring rows at every station. Points are in the car body's frame: x right, y up,
// z forward, the body's origin `groundToOrigin` above the ground.
class BodyLoft {
public:
    enum class Band { Under, Side, Glasshouse, Top };
    // Segments per band on one half of the ring.
    static constexpr int kUnder = 3, kSide = 6, kGlasshouse = 6, kTop = 7;
    static constexpr int kHalf = kUnder + kSide + kGlasshouse + kTop;  // points 0..kHalf on the left half
    static constexpr int kRing = 2 * kHalf + 1;                        // points on a whole ring

    BodyLoft(const CarBodyShape& shape, float groundToOrigin);

    // Stations along the car, front to rear: the profile's points with even steps between them,
    // short stretches (steps in the profile) split finely.
    const std::vector<float>& stations() const { return stations_; }
    // The ring at z: kRing points, left sill first.
    std::vector<engine::Vector3> Ring(float z) const;
    // The band a ring segment (between points j and j + 1) lies in.
    static Band BandOf(int segment);
    // Index of the first point of a band on the left half (the right half mirrors: kRing-1-j).
    static int BandStart(Band b);

    // The shape's values at z (linear between its points).
    float Top(float z) const;
    float BedShare(float z) const;  // 0 closed top, 1 open bed
    float Floor(float z) const;     // bed floor (height above the ground)
    float HalfWidth(float z) const;
    float RoofWidth(float z) const;

    float front() const { return stations_.front(); }
    float rear() const { return stations_.back(); }
    float groundToOrigin() const { return groundToOrigin_; }
    const CarBodyShape& shape() const { return shape_; }

private:
    const CarBodyShape& shape_;
    float groundToOrigin_;
    std::vector<float> stations_;
};
