#pragma once
#include <functional>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {

class SceneObject;
class Transform;

// Starts tweens on the running engine. Each call returns the new tween, playing, on game time,
// with the default easing (Tween::kDefaultEase); chain its setters to change that, and keep it as
// Ref<Tween> if it must be reached later. Transform and fade tweens are linked to their object.
// Durations are seconds (0 or less: the value jumps at the first update). Main thread only.
class Tweener {
public:
    // World position, local position.
    static Tween& Move(Transform& t, const Vector3& to, float duration);
    static Tween& MoveLocal(Transform& t, const Vector3& to, float duration);
    // World rotation, local rotation: the short way round (relative: multiplied onto the start).
    static Tween& Rotate(Transform& t, const Quaternion& to, float duration);
    static Tween& RotateLocal(Transform& t, const Quaternion& to, float duration);
    // Local Euler angles in degrees, each angle taking the short way round to its end; relative
    // tweens add the angles as they stand, so (0, 360, 0) turns once.
    static Tween& RotateLocalEuler(Transform& t, const Vector3& toDegrees, float duration);
    // Local scale.
    static Tween& Scale(Transform& t, const Vector3& to, float duration);
    // Opacity of every component of the object that FadeTargets knows, toward `toAlpha` in [0, 1].
    static Tween& Fade(SceneObject& object, float toAlpha, float duration);
    // A number from `from` to `to`, handed to `onValue` each update.
    static Tween& Value(float from, float to, float duration, std::function<void(float)> onValue);
    // A number read by `getter` when the tween starts, driven toward `to` through `setter`.
    static Tween& Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);

    // Kills every tween linked to the object (completing them first when asked); returns how many.
    static int Kill(const SceneObject& object, bool complete = false);
    // Kills every tween with this id; returns how many.
    static int Kill(const std::string& id, bool complete = false);
    static int KillAll();
    static bool IsTweening(const SceneObject& object);
    // Number of live tweens.
    static int activeCount();

private:
    static Tween& Start(std::unique_ptr<TweenDriver> driver, float duration, SceneObject* link);
};

} // namespace engine
