// Numbers from files that the field cannot hold are refused with the field named, and the field
// keeps its value: no wrap-around, no infinity, no enumeration value that has no name.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {
enum class Gear { Reverse, Neutral, First };

struct Settings {
    // The starting values are what a refused load must leave behind.
    int gear = 1;
    std::uint8_t level = 3;
    float scale = 1;
    bool flag = false;
    Gear named = Gear::Neutral;
    template <class V> void Fields(V& v) {
        v("gear", gear);
        v("level", level);
        v("scale", scale);
        v("flag", flag);
        v("named", named);
    }
};
} // namespace

// The names stand in enumerator order, so Reverse is 0 and First is 2. The cases with 3 and -1
// therefore fall just outside the named values.
template <> struct engine::EnumNames<Gear> {
    static std::vector<std::string> names() { return {"Reverse", "Neutral", "First"}; }
};

struct RangeCase {
    const char* json;
    const char* message;  // empty: read without complaint
};

class FieldRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FieldRange, OutOfRangeIsRefusedAndTheFieldKeepsItsValue) {
    Settings s;
    // The capture has to exist before the load, or the error would be logged unseen.
    LogCapture log;
    LoadContext ctx("settings.json");
    const bool ok = LoadRecord(s, nlohmann::json::parse(GetParam().json), ctx);
    // An accepted case ends here: its fields may have taken new values, so comparing them with the
    // defaults below would fail.
    if (*GetParam().message == '\0') {
        EXPECT_TRUE(ok) << GetParam().json;
        return;
    }
    EXPECT_FALSE(ok) << GetParam().json;
    EXPECT_TRUE(log.Contains(GetParam().message, LogLevel::Error)) << GetParam().json;
    EXPECT_EQ(s.gear, 1);
    EXPECT_EQ(s.level, 3);
    EXPECT_EQ(s.scale, 1.f);
    EXPECT_EQ(s.named, Gear::Neutral);
}

// Most cases lie just past a limit, such as 256 for the 8-bit level, while the last one sits on
// the limits and must load. Wrapped to 32 bits, 4294967297 would become 1, which is also gear's
// default, so there the result and the message show the refusal. A bool takes even the largest
// 64-bit number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRange,
    ::testing::Values(RangeCase{R"({"gear": 4294967297})", "4294967297 is out of range"},
                      RangeCase{R"({"gear": -2147483649})", "-2147483649 is out of range"},
                      RangeCase{R"({"gear": 1e12})", "is out of range"},
                      RangeCase{R"({"level": 256})", "256 is out of range (0 to 255)"},
                      RangeCase{R"({"level": -1})", "-1 is out of range"},
                      RangeCase{R"({"scale": 1e39})", "1e+39 is out of range"},
                      RangeCase{R"({"scale": -1e308})", "is out of range"},
                      RangeCase{R"({"named": 3})", "unknown value 3"},
                      RangeCase{R"({"named": -1})", "unknown value -1"},
                      RangeCase{R"({"flag": 18446744073709551615})", ""},
                      RangeCase{R"({"gear": 2147483647, "level": 255, "scale": 3.4028235e38, "named": 2})", ""}));
