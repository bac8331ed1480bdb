// Plays the progress scripts of content/plays/progress in their order over one data folder: a
// mission lost, won with two and with three stars, a free ride that unlocks the next car, and a
// fresh boot that finds every star and the experience where the earlier runs left them.
#include "PlaySequence.h"

using nlohmann::json;

TEST_F(PlaySequence, MissionsAndFreeRideBuildProgressThatAFreshBootShows) {
    const std::vector<json> reports = PlayAll("progress", 7);
    ASSERT_EQ(reports.size(), 7u);
    // What the last boot found in the store.
    const json& stored = reports.back()["end"]["stored"];
    EXPECT_EQ(stored["Mission0_Stars"], 3);
    EXPECT_EQ(stored["Mission1_Stars"], 3);
    EXPECT_EQ(stored["Mission2_Stars"], 3);
    EXPECT_EQ(stored["CurrentCar"], 2);
    EXPECT_GE(stored["TotalExp"].get<double>(), 100 + 250 + 500 + 150 + 300 + 650 + 200 + 400 + 800);
}
