#pragma once

namespace engine {

// Padding inside a rectangle, in units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    // Sums in float: paddings from a file may be as large as an int holds, and layout works in floats.
    float horizontal() const { return static_cast<float>(left) + static_cast<float>(right); }
    float vertical() const { return static_cast<float>(top) + static_cast<float>(bottom); }

    template <class V> void Fields(V& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

} // namespace engine
