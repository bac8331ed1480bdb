#pragma once

namespace engine {

// What a tween animates: reads the target's present value when the tween starts and writes the
// value for an eased progress. Made by Tweener for each kind of tween.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Takes the present value as the start and the given value as the end; with `relative` the
    // end is start + given; with `from` the two swap, so the tween runs from the given value back.
    virtual void Capture(bool relative, bool from) = 0;
    // Writes the value at eased progress p (0 = start, 1 = end; may overshoot).
    virtual void Apply(float p) = 0;
    // False once the animated object is gone; the tween then ends without callbacks.
    virtual bool TargetAlive() const { return true; }
};

} // namespace engine
