/*
 * Checks the text form, colour-space conversion and arithmetic of the colour type. Parsing reports
 * success through its return value and writes to an output argument, so each parsing test gives
 * that argument a known start colour to see whether it was written. Results that went through
 * bytes or a power curve are compared within a tolerance.
 */
#include <gtest/gtest.h>

#include <string>

#include "MathTestUtil.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"

using engine::Color;
using mathtest::Near;

namespace {

TEST(Color, FromHexReadsRgbAndRgba) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"#ff800080", {1, 128 / 255.0f, 0, 128 / 255.0f}},
        {"#000000", Color::black()},
        {"#00FFff00", {0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        // No row expects magenta, so a parser that returned true without writing would fail.
        Color out = Color::magenta();
        EXPECT_TRUE(Color::FromHex(c.text, out)) << c.text;
        EXPECT_TRUE(Near(out, c.expected)) << c.text;
    }
}

TEST(Color, FromHexRejectsBadTextAndKeepsTheOldValue) {
    const char* bad[] = {"FF8000", "#FF80", "#GG0000", "", "#", "#FF8000F", "#FF8000FF00", "#12 456", "#-12345"};
    for (const char* text : bad) {
        // A failed parse must leave the output untouched, even when leading digits are good, as in
        // "#FF8000F".
        Color out = Color::cyan();
        EXPECT_FALSE(Color::FromHex(text, out)) << text;
        EXPECT_EQ(out, Color::cyan()) << text;
    }
}

TEST(Color, HexRoundTrip) {
    // Channels round to the nearest byte: 0.5 * 255 = 127.5 gives 80 and 0.25 * 255 = 63.75 gives
    // 40.
    EXPECT_EQ(Color(1, 0.5f, 0, 0.25f).ToHex(), "#FF800040");
    // Out-of-range channels clamp to FF and 00 instead of wrapping, and false leaves out the alpha
    // digits.
    EXPECT_EQ(Color(2, -1, 0.2f).ToHex(false), "#FF0033");
    Color back;
    ASSERT_TRUE(Color::FromHex(Color(0.2f, 0.4f, 0.6f, 0.8f).ToHex(), back));
    EXPECT_TRUE(Near(back, {0.2f, 0.4f, 0.6f, 0.8f}, 0.5f / 255.0f));
}

TEST(Color, SrgbConversionsAndGrayscale) {
    struct Case {
        float srgb, linear;
    };
    // 0.02 lies on the straight part of the sRGB curve, where the conversion is a division by
    // 12.92; 0.5 and 0.8 lie on the power part.
    const Case cases[] = {{0, 0}, {1, 1}, {0.5f, 0.2140411f}, {0.02f, 0.02f / 12.92f}, {0.8f, 0.6038273f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Color(c.srgb, c.srgb, c.srgb, 0.3f).linear().g, c.linear, 1e-5f) << c.srgb;
        EXPECT_NEAR(Color(c.linear, 0, 0).gamma().r, c.srgb, 1e-5f) << c.linear;
    }
    EXPECT_FLOAT_EQ(Color(0.5f, 0.5f, 0.5f, 0.3f).linear().a, 0.3f);
    EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::red().grayscale(), 0.299f);
    EXPECT_FLOAT_EQ(Color::green().grayscale(), 0.587f);
}

TEST(Color, OperatorsAndClampedLerp) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 1));
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color(0.5f, 1, 0.25f, 1) * Color(0.5f, 0.5f, 4, 0.5f), Color(0.25f, 0.5f, 1, 0.5f));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Scaling includes alpha and does not clamp, so an opaque gray doubled has alpha 2.
    EXPECT_EQ(2.0f * Color::gray(), Color(1, 1, 1, 2));
    EXPECT_EQ(Color::red() + Color::blue(), Color(1, 0, 1, 2));
    EXPECT_EQ(Color::white() - Color::yellow(), Color(0, 0, 1, 0));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color::gray());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 1.5f), Color::white());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), -1.0f), Color::black());
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f, 0.4f).ToVector4(), engine::Vector4(0.1f, 0.2f, 0.3f, 0.4f));
}

} // namespace
