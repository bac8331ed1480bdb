// Plays the progress scripts of content/plays/progress in their order over one data folder: a
// mission lost, won with two and with three stars, a free ride that unlocks the next car, and a
// fresh boot that finds every star and the experience where the earlier runs left them.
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

TEST(ProgressPlays, MissionsAndFreeRideBuildProgressThatAFreshBootShows) {
    std::string pattern = (fs::temp_directory_path() / "crumple-progress-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::vector<fs::path> scripts;
    for (const auto& e : fs::directory_iterator(fs::path(CRUMPLE_SOURCE_DIR) / "content/plays/progress"))
        if (e.path().extension() == ".json") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_EQ(scripts.size(), 7u);
    json last;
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
        last = json::parse(in, nullptr, false);
        ASSERT_FALSE(last.is_discarded());
        EXPECT_TRUE(last["ok"].get<bool>()) << last["failures"].dump(1);
    }
    // What the last boot found in the store.
    const json& stored = last["end"]["stored"];
    EXPECT_EQ(stored["Mission0_Stars"], 3);
    EXPECT_EQ(stored["Mission1_Stars"], 3);
    EXPECT_EQ(stored["Mission2_Stars"], 3);
    EXPECT_EQ(stored["CurrentCar"], 2);
    EXPECT_GE(stored["TotalExp"].get<double>(), 100 + 250 + 500 + 150 + 300 + 650 + 200 + 400 + 800);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
