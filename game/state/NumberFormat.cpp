/*
 * Builds display text in fixed local buffers sized for the longest possible result.
 */
#include "game/state/NumberFormat.h"

#include <cmath>
#include <cstdio>

std::string NumberFormat::Whole(float value) {
    if (std::isnan(value)) return "0";
    const double r = std::round(static_cast<double>(value));
    if (std::isinf(r)) return r > 0 ? "Infinity" : "-Infinity";
    char buf[48];
    // A value of -0.4 rounds to negative zero, which would print a minus sign; 2.5 gives "3" and
    // -2.5 gives "-3".
    std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);  // no "-0"
    return buf;
}

std::string NumberFormat::TwoDigits(int value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}
