/*
 * Maps panels to object names and surfaces to material paths. Neither switch has a default: Count
 * breaks out to the same fallback as a value outside the enum, the plain body or its paint.
 */
#include "game/lab/BodyPart.h"

// The flags change only the boot and the front doors; rear doors keep their names even with
// twoDoors set.
std::string BodyPart::PanelName(Panel p, bool tailgate, bool twoDoors) {
    switch (p) {
    case Panel::Body: return "Body";
    case Panel::Bonnet: return "Bonnet";
    case Panel::Boot: return tailgate ? "Tailgate" : "Boot";
    case Panel::FrontBumper: return "FrontBumper";
    case Panel::RearBumper: return "RearBumper";
    case Panel::FenderL: return "FenderFL";
    case Panel::FenderR: return "FenderFR";
    case Panel::DoorFL: return twoDoors ? "DoorL" : "DoorFL";
    case Panel::DoorFR: return twoDoors ? "DoorR" : "DoorFR";
    case Panel::DoorRL: return "DoorRL";
    case Panel::DoorRR: return "DoorRR";
    case Panel::Count: break;
    }
    return "Body";
}

// Returns string literals, so the pointer stays valid and must not be freed.
const char* BodyPart::MaterialPath(Surface s) {
    switch (s) {
    case Surface::Paint: return "Materials/CarPaint";
    case Surface::Glass: return "Materials/Glass";
    case Surface::HeadLamp: return "Materials/CarLightHead";
    case Surface::TailLamp: return "Materials/CarLightTail";
    case Surface::Indicator: return "Materials/CarLightIndicator";
    case Surface::Trim: return "Materials/Trim";
    case Surface::Count: break;
    }
    return "Materials/CarPaint";
}
