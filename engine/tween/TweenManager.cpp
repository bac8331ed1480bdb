/*
 * Keeps the tweens in one vector, advances them once a frame and erases the killed ones. depth_
 * counts the passes in progress, so a Sweep asked for by a callback cannot erase a tween that is
 * being walked.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

TweenManager::~TweenManager() = default;

Tween& TweenManager::Add(std::unique_ptr<Tween> tween) {
    tweens_.push_back(std::move(tween));
    return *tweens_.back();
}

std::vector<Tween*> TweenManager::Active() const {
    std::vector<Tween*> out;
    for (const auto& t : tweens_)
        if (t->isActive()) out.push_back(t.get());
    return out;
}

void TweenManager::Sweep() {
    if (depth_ > 0) return;
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->isActive(); }), tweens_.end());
}

void TweenManager::OnAfterLateUpdate() {
    const float game = Time::deltaTime();
    const float real = Time::unscaledDeltaTime();
    ++depth_;
    // Tweens added by callbacks during the pass wait for the next frame.
    const std::size_t n = tweens_.size();
    // Goes by index because a callback may add a tween and make the vector reallocate.
    for (std::size_t i = 0; i < n; ++i) tweens_[i]->Advance(game, real);
    --depth_;
    Sweep();
}

} // namespace engine
