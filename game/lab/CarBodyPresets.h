#pragma once
#include <string>

#include "game/lab/CarBodyShape.h"

// The body shapes of the catalogue's cars: a short five-door hatchback, a three-box sedan, a
// crew-cab pickup with an open bed and a long-bonneted fastback coupe.
class CarBodyPresets {
public:
    // False for a name that is not a catalogue car ("Hatch", "Sedan", "Pickup", "Coupe").
    static bool Shape(const std::string& name, CarBodyShape& out);
};
