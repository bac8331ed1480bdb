// randomcrashes: writes random crash-lab scenarios from a seed, for soak runs under the sanitizers.
//   randomcrashes --seed N --count K --out DIR
// Each scenario has a ground, a few walls or ramps, and one to four cars of the shipped templates
// at random places, headings, speeds and driver inputs (some overlapping, some airborne), run for
// up to two seconds. The same seed always writes the same files.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace {

// Accepts the text only if strtoll consumes all of it and the value lies within lo to hi, both
// included. "12x" fails because end stops at the x, and an empty string fails because end never
// leaves text. errno is cleared first because strtoll sets it on overflow but never resets it. On
// failure out keeps its old value.
bool ParseCount(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || end == text || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Each value is drawn from the caller's generator, which moves on with each call, so a scenario
// depends on all those made before it. Adding, removing or reordering a draw changes what follows
// for the same seed.
nlohmann::json RandomScenario(std::mt19937_64& rng, long long index) {
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Keeps two decimals so the files stay short: 12.3456 becomes 1234.56, then 1235, then 12.35.
    auto rounded = [](double v) { return std::round(v * 100.0) / 100.0; };
    static const char* kTemplates[] = {"CarTemplates/Hatch", "CarTemplates/Sedan", "CarTemplates/Pickup",
                                       "CarTemplates/Coupe"};

    nlohmann::json s;
    s["name"] = "random_" + std::to_string(index);
    s["fixedStep"] = 0.02;
    s["duration"] = rounded(uniform(0.5, 2.0));
    nlohmann::json boxes = nlohmann::json::array();
    boxes.push_back({{"name", "ground"}, {"position", {0, -0.5, 0}}, {"size", {200, 1, 200}}});
    // pick(4) gives 0 to 3, so a scenario may have no obstacles at all.
    const int obstacles = pick(4);
    for (int i = 0; i < obstacles; ++i) {
        boxes.push_back({{"name", "box" + std::to_string(i)},
                         {"position", {rounded(uniform(-8, 8)), rounded(uniform(0, 2)), rounded(uniform(-8, 8))}},
                         {"size", {rounded(uniform(0.3, 6)), rounded(uniform(0.3, 3)), rounded(uniform(0.3, 6))}},
                         {"rotation", {rounded(uniform(-30, 30)), rounded(uniform(0, 360)), rounded(uniform(-30, 30))}}});
    }
    s["boxes"] = boxes;
    nlohmann::json cars = nlohmann::json::array();
    const int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) {
        nlohmann::json car;
        car["name"] = "car" + std::to_string(i);
        car["template"] = kTemplates[pick(4)];
        car["position"] = {rounded(uniform(-6, 6)), rounded(uniform(0.6, 3)), rounded(uniform(-6, 6))};
        car["yaw"] = rounded(uniform(0, 360));
        car["speed"] = rounded(uniform(0, 40));
        // About half the cars get driver inputs; the others have no "inputs" key rather than an
        // empty list.
        if (pick(2) == 0) {
            nlohmann::json inputs = nlohmann::json::array();
            double t = 0;
            for (int k = 0; k < 1 + pick(3); ++k) {
                // The brake draws once to decide and a second time only when that falls below 0.3,
                // so about 70 percent of entries have brake 0 and the number of draws varies. The
                // handbrake is on in about one entry of four.
                inputs.push_back({{"t", rounded(t)},
                                  {"throttle", rounded(uniform(0, 1))},
                                  {"brake", rounded(uniform(0, 1) < 0.3 ? uniform(0, 1) : 0)},
                                  {"steer", rounded(uniform(-1, 1))},
                                  {"handbrake", pick(4) == 0 ? 1 : 0}});
                // The step is at least 0.1, so times still rise strictly after rounding to 0.01.
                t += uniform(0.1, 0.8);
            }
            car["inputs"] = inputs;
        }
        cars.push_back(car);
    }
    s["cars"] = cars;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    long long seed = 1, count = 10;
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A known option given last without its value matches no branch below and ends in the
        // usage message.
        const bool hasValue = i + 1 < argc;
        if (a == "--seed" && hasValue) {
            if (!ParseCount(argv[++i], 0, 1LL << 62, seed)) {
                std::fprintf(stderr, "randomcrashes: --seed needs a whole number of 0 or more\n");
                return 2;
            }
        } else if (a == "--count" && hasValue) {
            if (!ParseCount(argv[++i], 1, 100000, count)) {
                std::fprintf(stderr, "randomcrashes: --count needs a whole number from 1 to 100000\n");
                return 2;
            }
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: randomcrashes --seed N --count K --out DIR\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "randomcrashes: --out DIR is needed\n");
        return 2;
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing; a folder that could not be made
    // shows up when the first file fails to open.
    std::filesystem::create_directories(out, ec);
    // One generator serves the whole run, so a larger --count with the same seed repeats the
    // earlier files and adds more.
    std::mt19937_64 rng(static_cast<std::uint64_t>(seed));
    for (long long i = 0; i < count; ++i) {
        const std::filesystem::path file = out / ("random_" + std::to_string(i) + ".json");
        std::ofstream f(file);
        f << RandomScenario(rng, i).dump(2) << '\n';
        // Closing flushes the buffered text, so the check after it catches a failed open as well
        // as a late write error such as a full disk. Files already written stay in place.
        f.close();
        if (!f) {
            std::fprintf(stderr, "randomcrashes: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    std::printf("randomcrashes: wrote %lld scenarios (seed %lld) to %s\n", count, seed, out.string().c_str());
    return 0;
}
