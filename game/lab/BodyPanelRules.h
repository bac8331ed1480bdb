#pragma once
#include "engine/math/Vector3.h"
#include "game/lab/BodyLoft.h"
#include "game/lab/BodyPart.h"

// Which panel and surface a piece of the car body belongs to, from where it lies: glass over the
// windscreen, rear window and side windows, lamps on the front and rear faces, black trim under
// the sills, on the grille and the lower valances; panels split at the shape's seam lines.
class BodyPanelRules {
public:
    // Where a face lies on the body.
    enum class Place { Shell, FrontFace, RearFace, Under };

    explicit BodyPanelRules(const BodyLoft& loft) : loft_(loft) {}

    // A face of the shell: its centre (body frame), the ring band it lies in and its segment
    // within that band (0 = the lowest). Faces of the front and rear faces pass their Place.
    BodyPart Classify(const engine::Vector3& centre, Place place, BodyLoft::Band band, int segmentInBand) const;

private:
    BodyPart::Surface SurfaceOf(const engine::Vector3& c, float height, Place place, BodyLoft::Band band, int k) const;
    BodyPart::Panel PanelOf(const engine::Vector3& c, float height, Place place, BodyLoft::Band band, int k) const;

    const BodyLoft& loft_;
};
