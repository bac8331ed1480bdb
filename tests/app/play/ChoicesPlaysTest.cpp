// Plays the scripts of content/plays/choices in their order over one data folder: the garage
// (a car chosen and painted), the map screen (a Highlands point), settings changed in play and
// seen in effect, then a fresh boot that finds every stored choice in force.
#include "PlaySequence.h"

using nlohmann::json;

TEST_F(PlaySequence, GarageMapAndSettingsChoicesSurviveAFreshBoot) {
    const std::vector<json> reports = PlayAll("choices", 2);
    ASSERT_EQ(reports.size(), 2u);
    // The first run ended driving the chosen car on the chosen map, on the lowest quality.
    const json& played = reports[0]["end"];
    EXPECT_EQ(played["scene"], "Highlands");
    EXPECT_EQ(played["currentSpawn"], 1);
    EXPECT_EQ(played["car"]["name"], "Sedan");
    EXPECT_EQ(played["applied"]["shadows"], false);
    // The second boot found them stored and in force.
    const json& booted = reports[1]["end"];
    EXPECT_EQ(booted["stored"]["CurrentCar"], 1);
    EXPECT_EQ(booted["stored"]["CurrentCar_Color"], 8);
    EXPECT_EQ(booted["stored"]["GraphicQuality"], 0);
    EXPECT_EQ(booted["applied"]["qualityLevel"], 0);
}
