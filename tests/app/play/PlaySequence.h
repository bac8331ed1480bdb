#pragma once
// Plays the scripts of one folder of content/plays in name order over one data folder, the way a
// player's sessions follow each other, and hands back each run's report.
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

class PlaySequence : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "crumple-sequence-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs every script of content/plays/<folder>; each must exit cleanly with every expectation
    // held. Fails the test when the folder does not hold `count` scripts.
    std::vector<nlohmann::json> PlayAll(const std::string& folder, std::size_t count) {
        namespace fs = std::filesystem;
        std::vector<fs::path> scripts;
        for (const auto& e : fs::directory_iterator(fs::path(CRUMPLE_SOURCE_DIR) / "content/plays" / folder))
            if (e.path().extension() == ".json") scripts.push_back(e.path());
        std::sort(scripts.begin(), scripts.end());
        EXPECT_EQ(scripts.size(), count);
        std::vector<nlohmann::json> reports;
        for (const fs::path& script : scripts) {
            const std::string name = script.stem().string();
            SCOPED_TRACE(name);
            const fs::path report = dir / (name + ".json");
            const std::string cmd = "'" + std::string(CRUMPLE_BINARY_DIR) + "/app/crumple' --headless --data-dir '" + (dir / "data").string() +
                                    "' --play '" + script.string() + "' --report '" + report.string() + "' 2>&1";
            std::string output;
            FILE* p = popen(cmd.c_str(), "r");
            if (!p) {
                ADD_FAILURE() << "cannot start " << cmd;
                break;
            }
            std::array<char, 4096> buf{};
            while (fgets(buf.data(), buf.size(), p)) output += buf.data();
            const int status = pclose(p);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
            std::ifstream in(report);
            reports.push_back(nlohmann::json::parse(in, nullptr, false));
            if (reports.back().is_discarded()) {
                ADD_FAILURE() << "no report from " << name << ":\n" << output;
                break;
            }
            EXPECT_TRUE(reports.back()["ok"].get<bool>()) << reports.back()["failures"].dump(1);
        }
        return reports;
    }

    std::filesystem::path dir;
};
