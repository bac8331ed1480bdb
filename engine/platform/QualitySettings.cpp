/*
 * Holds the chosen quality level and a flag for deferred costly changes, and takes names and
 * detail bias from one constant table. While no level is chosen, each read works out the default
 * from the platform, so a platform override shows at once.
 */
#include "engine/platform/QualitySettings.h"

#include <optional>

#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {
struct Level {
    const char* name;
    float lodBias;
};
// A row's position is its level index; GetQualityLevel's defaults 1 and 2 refer to these
// positions.
constexpr Level kLevels[] = {{"min", 0.4f}, {"middle", 0.7f}, {"max", 1.0f}, {"ultra", 1.5f}};
constexpr int kCount = static_cast<int>(sizeof(kLevels) / sizeof(kLevels[0]));

struct State {
    std::optional<int> level;
    bool expensivePending = false;
};
State& S() {
    static State s;
    return s;
}
} // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (const Level& l : kLevels) v.emplace_back(l.name);
        return v;
    }();
    return n;
}

int QualitySettings::levelCount() { return kCount; }

int QualitySettings::GetQualityLevel() {
    if (!S().level) return Application::isMobilePlatform() ? 1 : 2;
    return *S().level;
}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    S().level = Mathf::Clamp(level, 0, kCount - 1);
    S().expensivePending = !applyExpensiveChanges;
    // Listeners get the clamped level: asking for 9 sends 3. A later call with
    // applyExpensiveChanges true also clears an earlier pending flag.
    qualityLevelChanged.Invoke(*S().level, applyExpensiveChanges);
}

bool QualitySettings::expensiveChangesPending() { return S().expensivePending; }
void QualitySettings::MarkExpensiveChangesApplied() { S().expensivePending = false; }

float QualitySettings::lodBias() { return LodBiasOf(GetQualityLevel()); }

float QualitySettings::LodBiasOf(int level) { return kLevels[Mathf::Clamp(level, 0, kCount - 1)].lodBias; }

// Raises no event, so listeners keep what they last heard.
void QualitySettings::ResetToDefault() {
    S().level.reset();
    S().expensivePending = false;
}

} // namespace engine
