/*
 * Keeps one program-wide list of enabled providers and merges their walking input. OnEnable and
 * OnDisable add and remove entries, Active filters the list into plain pointers, and
 * CombinedCharacterMovement polls those.
 */
#include "packages/vehicle/InputProvider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace vehicle {

ENGINE_REGISTER(InputProvider) {}

namespace {
std::vector<engine::Ref<InputProvider>>& Registry() {
    static std::vector<engine::Ref<InputProvider>> providers;
    return providers;
}
// A tie keeps a, so of 1 and -1 the provider enabled first wins; 0.4 and -0.7 give -0.7.
float Strongest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
} // namespace

std::vector<InputProvider*> InputProvider::Active() {
    auto& all = Registry();
    // Drops references whose provider is gone, so the loop below can dereference each entry.
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& r) { return !r; }), all.end());
    std::vector<InputProvider*> out;
    for (const auto& r : all)
        if (r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

engine::Vector2 InputProvider::CombinedCharacterMovement() {
    engine::Vector2 m;
    for (InputProvider* p : Active()) {
        const engine::Vector2 v = p->CharacterMovement();
        // Non-finite values are replaced first, since an infinity would beat every real reading.
        m.x = Strongest(m.x, std::isfinite(v.x) ? v.x : 0.0f);
        m.y = Strongest(m.y, std::isfinite(v.y) ? v.y : 0.0f);
    }
    return {std::clamp(m.x, -1.0f, 1.0f), std::clamp(m.y, -1.0f, 1.0f)};
}

void InputProvider::OnEnable() {
    auto& all = Registry();
    // Enabling twice must not list a provider twice, or Active would return it twice.
    for (const auto& r : all)
        if (r.get() == this) return;
    all.emplace_back(this);
}

void InputProvider::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove_if(all.begin(), all.end(), [this](const auto& r) { return !r || r.get() == this; }),
              all.end());
}

} // namespace vehicle
