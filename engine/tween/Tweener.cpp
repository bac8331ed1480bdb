/*
 * Builds a driver for each kind of tween and hands it to the engine's TweenManager as a new Tween.
 * A driver fixes its start and end in Capture and then writes blended values in Apply. ValueDriver
 * does this through a getter and a setter, EulerDriver adds angle handling to it, and FadeDriver
 * handles several components at once. The factory methods all end in Start, while the kill and
 * query methods walk the manager's live tweens.
 */
#include "engine/tween/Tweener.h"

#include <cassert>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/tween/FadeTargets.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// The blends are unclamped so that an easing which overshoots 1 carries the value past its end and
// back.
float Blend(float a, float b, float p) { return Mathf::LerpUnclamped(a, b, p); }
Vector3 Blend(const Vector3& a, const Vector3& b, float p) { return Vector3::LerpUnclamped(a, b, p); }
Quaternion Blend(const Quaternion& a, const Quaternion& b, float p) { return Quaternion::SlerpUnclamped(a, b, p); }
float Combine(float a, float b) { return a + b; }
Vector3 Combine(const Vector3& a, const Vector3& b) { return a + b; }
// Quaternion products do not commute: the start stays on the left and the given rotation on the
// right.
Quaternion Combine(const Quaternion& a, const Quaternion& b) { return a * b; }

// A value read and written through two functions.
template <typename T> class ValueDriver : public TweenDriver {
public:
    ValueDriver(std::function<T()> get, std::function<void(const T&)> set, T given, std::function<bool()> alive)
        : get_(std::move(get)), set_(std::move(set)), given_(given), alive_(std::move(alive)) {}

    // With a present value of 2 and a given value of 5, a plain tween runs 2 to 5 and a relative
    // one 2 to 7. With from, the same pairs run 5 to 2 and 7 to 2.
    void Capture(bool relative, bool from) override {
        const T present = get_();
        const T other = relative ? Combine(present, given_) : given_;
        start_ = from ? other : present;
        end_ = from ? present : other;
        Adjust();
    }
    void Apply(float p) override { set_(Blend(start_, end_, p)); }
    // An empty alive_ counts as alive; Value and Float pass none because they have no object to
    // watch.
    bool TargetAlive() const override { return !alive_ || alive_(); }

protected:
    // Called at the end of Capture, when start_ and end_ are already in their final order, so an
    // override may correct either.
    virtual void Adjust() {}
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T given_;
    T start_{};
    T end_{};
    std::function<bool()> alive_;
};

// Euler angles: each start angle is moved by whole turns to lie within 180° of its end.
class EulerDriver : public ValueDriver<Vector3> {
public:
    EulerDriver(Ref<Transform> t, Vector3 to)
        : ValueDriver<Vector3>([t] { return t->localEulerAngles(); }, [t](const Vector3& v) { t->SetLocalEulerAngles(v); }, to,
                               [t] { return static_cast<bool>(t); }) {}
    void Capture(bool relative, bool from) override {
        // Must be set before the base Capture runs, because that calls Adjust, which reads it.
        relative_ = relative;
        ValueDriver<Vector3>::Capture(relative, from);
    }

private:
    void Adjust() override {
        // A relative tween keeps its angles as added; shifting the start by whole turns would
        // cancel a 360° spin.
        if (relative_) return;
        // With start 350 and end 10, DeltaAngle gives -20 and the start becomes -10, so the angle
        // climbs 20° instead of falling 340°.
        start_ = {end_.x + Mathf::DeltaAngle(end_.x, start_.x), end_.y + Mathf::DeltaAngle(end_.y, start_.y),
                  end_.z + Mathf::DeltaAngle(end_.z, start_.z)};
    }
    bool relative_ = false;
};

// Every fadeable component of one object, each from its own start alpha.
class FadeDriver : public TweenDriver {
public:
    FadeDriver(SceneObject& o, float to) : object_(&o), to_(Mathf::Clamp01(to)) {}
    void Capture(bool relative, bool from) override {
        // Capture rebuilds the list from scratch, so capturing again does not enter a component
        // twice.
        targets_.clear();
        if (!object_) return;
        for (Component* c : FadeTargets::Find(*object_)) {
            const float present = FadeTargets::GetAlpha(*c);
            // The sum is kept in range: 0.8 faded by a relative 0.5 ends at 1, not 1.3.
            const float other = relative ? Mathf::Clamp01(present + to_) : to_;
            targets_.push_back({Ref<Component>(c), from ? other : present, from ? present : other});
        }
    }
    void Apply(float p) override {
        for (auto& t : targets_)
            if (Component* c = t.component.get()) FadeTargets::SetAlpha(*c, Blend(t.start, t.end, p));
    }
    bool TargetAlive() const override { return static_cast<bool>(object_); }

private:
    struct Target {
        Ref<Component> component;
        float start, end;
    };
    Ref<SceneObject> object_;
    float to_;
    std::vector<Target> targets_;
};

TweenManager& Manager() {
    assert(Engine::HasCurrent() && "tweens run on the engine loop: make an Engine first");
    // The manager is added on first use, so even a query such as activeCount creates it.
    return Engine::Current().GetOrAddModule<TweenManager>();
}

template <typename T, typename Get, typename Set>
std::unique_ptr<TweenDriver> TransformDriver(Transform& t, const T& to, Get get, Set set) {
    Ref<Transform> ref(&t);
    // The getter and setter dereference the Ref without testing it, so TargetAlive has to be
    // checked before Capture or Apply is called.
    return std::make_unique<ValueDriver<T>>([ref, get] { return get(*ref); }, [ref, set](const T& v) { set(*ref, v); }, to,
                                            [ref] { return static_cast<bool>(ref); });
}

} // namespace

Tween& Tweener::Start(std::unique_ptr<TweenDriver> driver, float duration, SceneObject* link) {
    TweenManager& m = Manager();
    // Clears out killed tweens before adding one. Inside a tween callback this does nothing, and
    // the running pass sweeps when it ends.
    m.Sweep();
    Tween& t = m.Add(std::make_unique<Tween>(std::move(driver), duration));
    // Value and Float pass no object, so Kill by object and IsTweening do not find their tweens
    // unless the caller links them.
    if (link) t.SetLink(link);
    return t;
}

Tween& Tweener::Move(Transform& t, const Vector3& to, float duration) {
    return Start(TransformDriver<Vector3>(t, to, [](Transform& x) { return x.position(); },
                                          [](Transform& x, const Vector3& v) { x.SetPosition(v); }),
                 duration, t.gameObject());
}

Tween& Tweener::MoveLocal(Transform& t, const Vector3& to, float duration) {
    return Start(TransformDriver<Vector3>(t, to, [](Transform& x) { return x.localPosition(); },
                                          [](Transform& x, const Vector3& v) { x.SetLocalPosition(v); }),
                 duration, t.gameObject());
}

Tween& Tweener::Rotate(Transform& t, const Quaternion& to, float duration) {
    return Start(TransformDriver<Quaternion>(t, to, [](Transform& x) { return x.rotation(); },
                                             [](Transform& x, const Quaternion& v) { x.SetRotation(v); }),
                 duration, t.gameObject());
}

Tween& Tweener::RotateLocal(Transform& t, const Quaternion& to, float duration) {
    return Start(TransformDriver<Quaternion>(t, to, [](Transform& x) { return x.localRotation(); },
                                             [](Transform& x, const Quaternion& v) { x.SetLocalRotation(v); }),
                 duration, t.gameObject());
}

Tween& Tweener::RotateLocalEuler(Transform& t, const Vector3& toDegrees, float duration) {
    return Start(std::make_unique<EulerDriver>(Ref<Transform>(&t), toDegrees), duration, t.gameObject());
}

Tween& Tweener::Scale(Transform& t, const Vector3& to, float duration) {
    return Start(TransformDriver<Vector3>(t, to, [](Transform& x) { return x.localScale(); },
                                          [](Transform& x, const Vector3& v) { x.SetLocalScale(v); }),
                 duration, t.gameObject());
}

Tween& Tweener::Fade(SceneObject& object, float toAlpha, float duration) {
    return Start(std::make_unique<FadeDriver>(object, toAlpha), duration, &object);
}

Tween& Tweener::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    // Stands in for a target's property: the setter stores each value here and the getter reads it
    // back, so a later Capture starts from the last value written. Both lambdas share ownership,
    // which keeps it alive as long as the driver.
    auto current = std::make_shared<float>(from);
    auto driver = std::make_unique<ValueDriver<float>>(
        [current] { return *current; },
        [current, fn = std::move(onValue)](const float& v) {
            *current = v;
            // An empty onValue is accepted, and the number then still advances unseen.
            if (fn) fn(v);
        },
        to, nullptr);
    return Start(std::move(driver), duration, nullptr);
}

Tween& Tweener::Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    assert(getter && setter);
    auto driver = std::make_unique<ValueDriver<float>>(std::move(getter), [set = std::move(setter)](const float& v) { set(v); }, to, nullptr);
    return Start(std::move(driver), duration, nullptr);
}

int Tweener::Kill(const SceneObject& object, bool complete) {
    int n = 0;
    // Walks a snapshot of the live tweens: those started by callbacks during the walk are neither
    // killed nor counted, and those already killed by a callback are passed over.
    Manager().ForEachActive([&](Tween& t) {
        if (!t.IsLinkedTo(object)) return;
        t.Kill(complete);
        ++n;
    });
    return n;
}

int Tweener::Kill(const std::string& id, bool complete) {
    int n = 0;
    Manager().ForEachActive([&](Tween& t) {
        if (t.id() != id) return;
        t.Kill(complete);
        ++n;
    });
    return n;
}

int Tweener::KillAll() {
    int n = 0;
    Manager().ForEachActive([&](Tween& t) {
        t.Kill();
        ++n;
    });
    return n;
}

bool Tweener::IsTweening(const SceneObject& object) {
    for (Tween* t : Manager().Active())
        if (t->IsLinkedTo(object) && t->isPlaying()) return true;
    return false;
}

int Tweener::activeCount() { return static_cast<int>(Manager().Active().size()); }

} // namespace engine
