#pragma once
#include <string>

// Number texts shown on screens.
struct NumberFormat {
    // The value rounded to a whole number, half away from zero, no decimals ("0"); "0" for NaN.
    static std::string Whole(float value);
    // A non-negative whole number with at least two digits ("00").
    static std::string TwoDigits(int value);
};
