#pragma once
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/tween/Tween.h"

namespace engine {

// The engine module that owns and advances every tween, once a frame after LateUpdate (so
// tweens see the frame's final game logic and the renderer sees the tweened values).
// Killed tweens are dropped at the end of that pass or at the next Tweener call.
class TweenManager : public EngineModule {
public:
    ~TweenManager() override;

    // Takes a new tween; it advances from the next pass on (this frame's, if it has not run yet).
    Tween& Add(std::unique_ptr<Tween> tween);
    // Tweens alive now (killed ones excluded).
    std::vector<Tween*> Active() const;
    // Calls fn for every live tween; tweens killed meanwhile stay in memory until it returns.
    template <typename F> void ForEachActive(F fn) {
        ++depth_;
        for (Tween* t : Active())
            if (t->isActive()) fn(*t);
        --depth_;
        Sweep();
    }
    // Drops killed tweens (deferred while a pass over them runs).
    void Sweep();

    void OnAfterLateUpdate() override;

private:
    std::vector<std::unique_ptr<Tween>> tweens_;
    int depth_ = 0;
};

} // namespace engine
