#pragma once
#include <string>
#include <vector>

#include "game/state/Info.h"

// One car of the catalogue; its position in CarsData::carInfos is the car index.
struct CarInfo : Info {
    // Template object at "CarTemplates/<templateName>".
    std::string templateName;
    // Highlight picture in the garage row.
    std::string carSelected;
    // Localization word keys of the stat titles, one per title slot.
    std::vector<std::string> shopTitles;
    // Stat values beside the titles; the first may be a word key, the others are shown verbatim.
    std::vector<std::string> shopDesciptions;
    // Paint colour index used while the car has no stored choice.
    int defaultColor = 0;
    // The car cannot be repainted.
    bool ignoreColor = false;
    // Height in metres above the spawn point at which the car is placed.
    float spawnOffset = 0.85f;

    template <class V> void Fields(V& v) {
        Info::Fields(v);
        v("templateName", templateName);
        v("carSelected", carSelected);
        v("shopTitles", shopTitles);
        v("shopDesciptions", shopDesciptions);
        v("defaultColor", defaultColor);
        v("ignoreColor", ignoreColor);
        v("spawnOffset", spawnOffset);
    }
};
