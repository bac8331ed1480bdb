// Plays the real game executable with play scripts: the shipped ones, bad ones, a recording of a
// run played back, and one run in a real X window.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The exit code starts at -1 and stays there when the shell could not be started or did not exit
// normally. The tests expect 0, 1 or 2, so such a run can't pass for a wanted outcome.
struct Result {
    int code = -1;
    std::string output;
};

class PlayScripts : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which then holds
        // the real folder name.
        std::string pattern = (fs::temp_directory_path() / "crumple-play-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown; the error
        // itself is dropped.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static std::string Game() { return std::string(CRUMPLE_BINARY_DIR) + "/app/crumple"; }
    static std::string Shipped(const std::string& name) { return std::string(CRUMPLE_SOURCE_DIR) + "/content/plays/" + name; }

    // Runs the game with its own data folder; `prefix` goes before the executable (xvfb-run).
    Result Play(const std::string& args, const std::string& prefix = "", const std::string& data = "data") {
        // The whole line goes through the shell: `args` is pasted in unquoted, so callers quote
        // their own paths, and a prefix must end in a space. Stderr is folded into stdout because
        // the pipe carries only stdout.
        const std::string cmd = prefix + "'" + Game() + "' --data-dir '" + (dir / data).string() + "' " + args + " 2>&1";
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf{};
        while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
        // pclose waits for the command and returns a wait status, not an exit code; WEXITSTATUS
        // means something only when WIFEXITED holds.
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    // Parses with exceptions off, so a missing or malformed report comes back as a discarded value
    // that the caller can test for.
    json Report(const std::string& name) {
        std::ifstream in(dir / name);
        return json::parse(in, nullptr, false);
    }
    std::string Write(const std::string& name, const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // on disk before a game is started on it.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    fs::path dir;
};
} // namespace

TEST_F(PlayScripts, EveryShippedScriptPasses) {
    int count = 0;
    // This iterator does not descend into subfolders, so the scripts of folders such as choices
    // and progress, which PlaySequence runs over one shared data folder, are not played here.
    for (const auto& entry : fs::directory_iterator(fs::path(CRUMPLE_SOURCE_DIR) / "content/plays")) {
        if (entry.path().extension() != ".json") continue;
        ++count;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // The script's name doubles as its data folder, so nothing one script stores can reach the
        // next.
        Result r = Play("--headless --play '" + entry.path().string() + "' --report '" + (dir / (name + ".json")).string() + "'", "", name);
        EXPECT_EQ(r.code, 0) << r.output;
        json rep = Report(name + ".json");
        // Stops the test here, since looking up keys in a discarded value would throw.
        ASSERT_FALSE(rep.is_discarded());
        EXPECT_TRUE(rep["ok"].get<bool>()) << rep["failures"].dump(1);
        EXPECT_GT(rep["timings"]["bootToMenuMs"].get<double>(), 0);
    }
    // Without a lower bound, a folder with no scripts would pass with nothing played.
    EXPECT_GE(count, 3);
}

TEST_F(PlayScripts, TheFreeRideCrashesPausesRestartsAndReturnsToTheMenu) {
    Result r = Play("--headless --play '" + Shipped("free_ride.json") + "' --report '" + (dir / "r.json").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    // Ordinary play logs no errors or warnings (the solver's settings come with the boot scene).
    EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("warning: "), std::string::npos) << r.output;
    json rep = Report("r.json");
    // The crash left the car dented; the restart brought a fresh one; the menu has no car.
    json crash, restarted;
    // Both values stay null unless their mark is found, which the asserts below turn into a
    // failure; if a mark occurs twice, the later one wins.
    for (const auto& m : rep["marks"]) {
        if (m.value("mark", "") == "into the wall") crash = m["state"];
        if (m.value("mark", "") == "restarted") restarted = m["state"];
    }
    ASSERT_FALSE(crash.is_null());
    ASSERT_FALSE(restarted.is_null());
    EXPECT_GT(crash["car"]["damage"]["maxDisplacement"].get<double>(), 0.1);
    EXPECT_LT(restarted["car"]["damage"]["maxDisplacement"].get<double>(), 0.01);
    EXPECT_EQ(rep["end"]["state"], "Menu");
    EXPECT_TRUE(rep["end"]["car"].is_null());
    // Boot, play, restart and menu: four map loads, each timed.
    ASSERT_EQ(rep["timings"]["sceneLoads"].size(), 4u);
    for (const auto& l : rep["timings"]["sceneLoads"]) EXPECT_GT(l["toFirstFrameMs"].get<double>(), 0);
}

TEST_F(PlayScripts, ExitFromTheMenuEndsTheRun) {
    Result r = Play("--headless --play '" + Shipped("menu_buttons.json") + "' --report '" + (dir / "r.json").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_LT(Report("r.json")["realSeconds"].get<double>(), 5.0);
}

TEST_F(PlayScripts, ABadScriptGetsAMessageNamingTheEntry) {
    // Exit code 2 goes with a script refused for its content, and 1 with a script that was
    // accepted but had a step fail while playing, as in the last two cases.
    struct Case {
        const char* script;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {R"({"steps": [{"at": 1, "key": "nokey"}]})", 2, "steps[0] unknown key \"nokey\""},
        {R"({"steps": [{"at": 1, "mark": "a"}, {"key": "w"}]})", 2, "steps[1] needs \"at\""},
        {R"({"steps": [{"at": 1, "key": "w", "click": "Play"}]})", 2, "steps[0] needs exactly one of"},
        {R"({"steps": [{"at": 1, "touch": "Gas"}]})", 2, "steps[0] \"touch\" needs \"hold\""},
        {R"({"steps": [{"at": 1, "expect": {"colour": "red"}}]})", 2, "unknown check \"colour\""},
        {R"({"steps": [{"at": -1, "mark": "a"}]})", 2, "steps[0] \"at\" must be 0 or more"},
        {R"({"frameTime": 0, "steps": [{"at": 1, "mark": "a"}]})", 2, "frameTime"},
        {R"({"frames": [{"dt": 0.02, "events": [{"type": "warp"}]}]})", 2, "frames[0].events[0] unknown event type"},
        {R"({"steps": []})", 2, "no \"steps\" and no \"frames\""},
        {R"([1, 2])", 2, "a play script is a JSON object"},
        {R"({"steps": [{"at": 1.0, "click": "popupMain/NoSuchButton"}]})", 1, "steps[0]: no active element \"popupMain/NoSuchButton\""},
        {R"({"steps": [{"at": 1.0, "expect": {"state": "Playmode"}}]})", 1, "steps[0] at 1.000000 s: state is \"Menu\", expected \"Playmode\""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string file = Write("bad" + std::to_string(i) + ".json", c.script);
        // `i` moves on only here, after the file name has used it, so bad3.json runs over the data
        // folder bad3.
        Result r = Play("--headless --play '" + file + "'", "", "bad" + std::to_string(i++));
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    Result missing = Play("--headless --play '" + (dir / "none.json").string() + "'");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.output.find("cannot read"), std::string::npos);
}

TEST_F(PlayScripts, ARecordingPlaysBackTheSameRun) {
    const std::string rec = (dir / "rec.json").string();
    // The recording run and its playback get separate data folders, so the playback can't lean on
    // anything the first run stored.
    Result first = Play("--headless --play '" + Shipped("free_ride.json") + "' --record '" + rec + "' --report '" + (dir / "a.json").string() + "'", "", "a");
    ASSERT_EQ(first.code, 0) << first.output;
    Result again = Play("--headless --play '" + rec + "' --report '" + (dir / "b.json").string() + "'", "", "b");
    ASSERT_EQ(again.code, 0) << again.output;
    json a = Report("a.json"), b = Report("b.json");
    EXPECT_EQ(a["frames"], b["frames"]);
    EXPECT_EQ(a["end"], b["end"]);
    // The crash happened the same way: the recording holds every frame's input and time.
    json recording = json::parse(std::ifstream(rec), nullptr, false);
    ASSERT_FALSE(recording.is_discarded());
    EXPECT_EQ(recording["frames"].size(), a["frames"].get<std::size_t>());
    const std::string mid = (dir / "mid.json").string();
    {
        // Played back with a mark where the crash was: same car, same dents.
        json withMark = recording;
        // Keeps the whole mark, not just its state, because its time is needed to place the new
        // step.
        json crash;
        for (const auto& m : a["marks"])
            if (m.value("mark", "") == "into the wall") crash = m;
        ASSERT_FALSE(crash.is_null());
        // The nested braces build an array holding one object with the keys "at" and "mark". Only
        // the steps are replaced; the recorded frames stay as they were.
        withMark["steps"] = json::array({{{"at", crash["at"]}, {"mark", "crash"}}});
        std::ofstream(mid) << withMark.dump();
        Result r = Play("--headless --play '" + mid + "' --report '" + (dir / "c.json").string() + "'", "", "c");
        ASSERT_EQ(r.code, 0) << r.output;
        json c = Report("c.json");
        ASSERT_EQ(c["marks"].size(), 1u);
        // Compared exactly, with no tolerance, so the slightest drift in the playback shows up
        // here.
        EXPECT_EQ(c["marks"][0]["state"]["car"], crash["state"]["car"]);
    }
}

TEST_F(PlayScripts, TheGameRunsInARealXWindow) {
    // A missing xvfb-run fails the test rather than skipping it.
    ASSERT_EQ(std::system("command -v xvfb-run > /dev/null 2>&1"), 0) << "xvfb-run is missing; scripts/bootstrap installs it";
    // A click on the menu and a held pedal, with the window's own mouse present.
    const std::string script = Write("window.json", R"({"window": [640, 360], "steps": [
        {"at": 1.0, "expect": {"state": "Menu", "popups": ["popupMain"]}},
        {"at": 1.2, "click": "popupMain/Play"},
        {"at": 2.0, "click": "popupSpawns/Details/Drive"},
        {"at": 2.8, "click": "popupGarage/Drive"},
        {"at": 4.1, "expect": {"state": "Playmode", "car": true}},
        {"at": 4.2, "touch": "Pedals/Gas", "hold": 1.4},
        {"at": 5.6, "expect": {"minSpeed": 1}}]})");
    // The pedal goes down at 4.2 s and is held for 1.4 s, so 5.6 s is both the end of the hold and
    // the moment of the speed check and the screenshot.
    Result r = Play("--play '" + script + "' --report '" + (dir / "r.json").string() + "' --screenshot-at 5.6:'" + (dir / "x.png").string() + "'",
                    "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_VIDEODRIVER=x11 ");
    ASSERT_EQ(r.code, 0) << r.output;
    // Shows that the x11 driver was really in use, not some other one that needs no display.
    EXPECT_NE(r.output.find("\"x11\" video driver"), std::string::npos) << r.output;
    EXPECT_TRUE(Report("r.json")["ok"].get<bool>());
    // A blank picture compresses to far less than this, so the size suggests that a scene was
    // drawn.
    EXPECT_GT(fs::file_size(dir / "x.png"), 10000u);
}
