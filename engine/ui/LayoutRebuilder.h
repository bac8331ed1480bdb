#pragma once

namespace engine {

class RectTransform;

// Runs the layout of a UI tree: size fitters and layout groups, parents before children,
// horizontal sizes first and then vertical ones, then writes every rectangle to its Transform.
// Also answers the sizes layout groups read from an element (axis 0 horizontal, 1 vertical):
// a LayoutElement's overrides, else a layout group's needs, else the graphics' own sizes.
class LayoutRebuilder {
public:
    static void Rebuild(RectTransform& root);

    static float MinSize(const RectTransform& rt, int axis);
    static float PreferredSize(const RectTransform& rt, int axis);
    static float FlexibleSize(const RectTransform& rt, int axis);

private:
    static void Controllers(RectTransform& rt, int axis);
};

} // namespace engine
