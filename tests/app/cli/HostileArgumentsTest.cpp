// The command-line programs given hostile arguments and files: each gets a clear message and a
// non-zero exit, never a crash, a hang or a false success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
struct Result {
    // Stays -1 with empty output when the program could not be started; that passes the exit code
    // checks below, but the search for the message then fails.
    int code = -1;
    std::string output;
};

// Runs a program of the build (stderr with stdout), killed after 60 s so a hang fails the test.
Result RunProgram(const std::string& program, const std::string& args) {
    // popen hands the line to a shell, which splits args into words, so one string can carry
    // several options.
    const std::string cmd = "timeout 60 " + std::string(CRUMPLE_BINARY_DIR) + "/" + program + " " + args + " 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    // Comes after the output is read to its end, because pclose closes the pipe before it waits
    // for the exit status.
    const int status = ::pclose(p);
    // Death by a signal is given as 128 plus its number, as shells do: a segmentation fault,
    // signal 11, is 139.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Owns a new folder and deletes it with its contents at the end of the scope. The path is empty if
// the folder could not be made.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "crumple-cli-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a writable string.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        // With an error code remove_all does not throw on a file system error, which would end the
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One command line to be refused. The name becomes part of the test's name, so it must be unique
// in its suite and hold just letters, digits and underscores; message is text the output must
// contain.
struct Case {
    const char* name;
    const char* program;
    std::string args;  // "{dir}" stands for a fresh folder
    const char* message;
};

std::string Expand(std::string s, const fs::path& dir) {
    // Loops because a command may name the folder more than once, as ReportOverScenario does; 5 is
    // the length of the marker.
    for (std::size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir.string());
    return s;
}

// A valid scenario, so the cases that use it are refused for their report path. It is also the
// text good.json must still hold afterwards.
const char* kScenario = R"({"duration": 0.1, "cars": [{"template": "CarTemplates/Hatch", "position": [0, 0.61, 0]}]})";
} // namespace

class HostileArguments : public ::testing::TestWithParam<Case> {};

// Each case gets its own folder with the same set of files, whether it uses them or not, so a case
// can name any of them through the marker.
TEST_P(HostileArguments, AreRefusedWithAMessageAndANonZeroExit) {
    TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    // Opening a named pipe for reading blocks until something writes to it, so a program that
    // simply opened this one would hang until the timeout.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.json").c_str(), 0600), 0);
    fs::create_directories(dir.path() / "folder.json");
    std::ofstream(dir.path() / "good.json") << kScenario;
    // Any JSON under the content folder loads as a template; this one is no car.
    std::ofstream(dir.path() / "notacar.json")
        << R"({"duration": 0.1, "cars": [{"template": "GameData", "position": [0, 0.61, 0]}]})";

    const Result r = RunProgram(GetParam().program, Expand(GetParam().args, dir.path()));
    EXPECT_NE(r.code, 0) << r.output;
    // timeout exits with 124 when time runs out, 126 or 127 mean the program could not be run, and
    // deaths by signal start above 128. A refusal must stay below all of these.
    EXPECT_LT(r.code, 124) << "killed, crashed or hung:\n" << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    // The sanitizers' reports are searched for as text, because the undefined behaviour one by
    // default prints "runtime error" and lets the program carry on, and so the exit code may not
    // show it.
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
    // The scenario is never overwritten by its own report.
    std::ifstream in(dir.path() / "good.json");
    // Compares the whole file, so a truncated or emptied scenario fails as well as a replaced one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kScenario);
}

// The numbers fail in different ways: 3e9 is whole but past the largest 32-bit int, 2147483647,
// and 1e300 is finite as a double but too large for a float. The paths cover a folder, a pipe, a
// missing file and a report whose parent is a regular file. The last field is matched literally,
// so rewording a program's message means changing it here too.
INSTANTIATE_TEST_SUITE_P(
    Crumple, HostileArguments,
    ::testing::Values(
        Case{"FramesHuge", "app/crumple", "--headless --frames 1e30", "--frames needs a whole number"},
        Case{"FramesPastAnInt", "app/crumple", "--headless --frames 3e9", "--frames needs a whole number"},
        Case{"FramesFraction", "app/crumple", "--headless --frames 2.5", "--frames needs a whole number"},
        Case{"FramesNegative", "app/crumple", "--headless --frames -1", "--frames needs a whole number"},
        Case{"FrameTimeZero", "app/crumple", "--headless --frame-time 0", "--frame-time needs seconds"},
        Case{"FrameTimeHuge", "app/crumple", "--headless --frame-time 1e300", "--frame-time needs seconds"},
        Case{"AtHuge", "app/crumple", "--headless --at 1e300", "--at needs seconds"},
        Case{"QualityFraction", "app/crumple", "--headless --quality 2.5", "--quality needs a level"},
        Case{"ShotAtHuge", "app/crumple", "--headless --play x.json --screenshot-at 1e300:{dir}/s.png",
             "--screenshot-at needs SECONDS:OUT.png"},
        Case{"ScenarioFolder", "app/crumple", "--headless --scenario {dir}/folder.json", "is a folder"},
        Case{"ScenarioPipe", "app/crumple", "--headless --scenario {dir}/pipe.json", "is not a regular file"},
        Case{"ScenarioMissing", "app/crumple", "--headless --scenario {dir}/none.json", "not found"},
        Case{"ReportOverScenario", "app/crumple", "--headless --scenario {dir}/good.json --report {dir}/good.json",
             "the report would overwrite the scenario"},
        Case{"ReportOverScenarioWithAPicture", "app/crumple",
             "--headless --scenario {dir}/good.json --report {dir}/good.json --screenshot {dir}/s.png",
             "the report would overwrite the scenario"},
        Case{"ReportIntoAFolderThatIsNot", "app/crumple",
             "--headless --scenario {dir}/good.json --report {dir}/good.json/out.json", "cannot write the report"},
        Case{"TemplateNotACar", "app/crumple", "--headless --scenario {dir}/notacar.json", "is not a car"}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// The same checks for the separate tools. 1e39 is past the largest float, about 3.4e38, and
// 99999999999 is past a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Tools, HostileArguments,
    ::testing::Values(Case{"UiScreenMissing", "tools/uiscreen", "--screen UI/NoSuchScreen --screenshot {dir}/s.png",
                           "did not load"},
                      Case{"UiScreenFramesHuge", "tools/uiscreen", "--frames 99999999999 --screenshot {dir}/s.png",
                           "--frames needs a whole number"},
                      Case{"UiScreenSizeHuge", "tools/uiscreen", "--size 100000x100000 --screenshot {dir}/s.png",
                           "--size needs WxH"},
                      Case{"GameStateSetHuge", "tools/gamestate", "--data-dir {dir}/data --set Units=1e39",
                           "--set needs Key=Number"},
                      Case{"RandomCrashesNoFolder", "tools/randomcrashes", "--seed 1 --count 2", "--out DIR is needed"},
                      Case{"RandomCrashesCountHuge", "tools/randomcrashes", "--seed 1 --count 1e9 --out {dir}/r",
                           "--count needs a whole number"}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// The opposite of the refusals: an ordinary call must exit with 0. Its data folder is named but
// not made beforehand.
TEST(CommandLine, TheGameStateToolPrintsTheCataloguesCleanly) {
    TempFolder dir;
    const Result r = RunProgram("tools/gamestate", "--data-dir " + (dir.path() / "data").string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Cars:"), std::string::npos) << r.output;
}

TEST(CommandLine, RandomCrashScenariosFromOneSeedAreTheSameAndRun) {
    TempFolder dir;
    // Asserted, because two missing files would both read as empty strings and compare equal
    // below.
    ASSERT_EQ(RunProgram("tools/randomcrashes", "--seed 7 --count 2 --out " + (dir.path() / "a").string()).code, 0);
    ASSERT_EQ(RunProgram("tools/randomcrashes", "--seed 7 --count 2 --out " + (dir.path() / "b").string()).code, 0);
    // Numbering starts at 0, so a count of 2 gives these two names. Each pair must match byte for
    // byte, and the first copy is then run as a scenario to show that what was generated also
    // loads.
    for (const char* f : {"random_0.json", "random_1.json"}) {
        std::ifstream a(dir.path() / "a" / f), b(dir.path() / "b" / f);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
        const Result r = RunProgram("app/crumple", "--headless --scenario " + (dir.path() / "a" / f).string());
        EXPECT_EQ(r.code, 0) << r.output;
    }
}
