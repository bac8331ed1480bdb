#pragma once
#include <string>

// Letter case of UTF-8 texts shown on screens.
struct TextCase {
    // Upper case of Latin, Latin-1 and Cyrillic letters; every other character kept as it is.
    static std::string Upper(const std::string& text);
};
