// Plays the scripts of content/plays/choices in their order over one data folder: the garage
// (a car chosen and painted), the map screen (a Highlands point), settings changed in play and
// seen in effect, then a fresh boot that finds every stored choice in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ChoicesPlays, GarageMapAndSettingsChoicesSurviveAFreshBoot) {
    std::string pattern = (fs::temp_directory_path() / "crumple-choices-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::vector<fs::path> scripts;
    for (const auto& e : fs::directory_iterator(fs::path(CRUMPLE_SOURCE_DIR) / "content/plays/choices"))
        if (e.path().extension() == ".json") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_EQ(scripts.size(), 2u);
    std::vector<json> reports;
    for (const fs::path& script : scripts) {
        const std::string name = script.stem().string();
        SCOPED_TRACE(name);
        const fs::path report = dir / (name + ".json");
        const std::string cmd = "'" + std::string(CRUMPLE_BINARY_DIR) + "/app/crumple' --headless --data-dir '" + (dir / "data").string() +
                                "' --play '" + script.string() + "' --report '" + report.string() + "' 2>&1";
        std::string output;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> buf{};
        while (fgets(buf.data(), buf.size(), p)) output += buf.data();
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        std::ifstream in(report);
        reports.push_back(json::parse(in, nullptr, false));
        ASSERT_FALSE(reports.back().is_discarded());
        EXPECT_TRUE(reports.back()["ok"].get<bool>()) << reports.back()["failures"].dump(1);
    }
    // The first run ended driving the chosen car on the chosen map.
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
    std::error_code ec;
    fs::remove_all(dir, ec);
}
