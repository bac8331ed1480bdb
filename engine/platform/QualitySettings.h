#pragma once
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// The graphics quality levels, by index: 0 "min", 1 "middle", 2 "max", 3 "ultra". The renderer
// reads the current level (and its level-of-detail bias) to choose how much it draws.
// Main thread only.
class QualitySettings {
public:
    // Level names in index order.
    static const std::vector<std::string>& names();
    static int levelCount();

    // The current level: 2 ("max") on desktops and 1 ("middle") on mobile devices until set.
    static int GetQualityLevel();
    // Makes `level` current (clamped to [0, levelCount() - 1]). With applyExpensiveChanges false,
    // costly changes (anti-aliasing, shadow maps) are left pending for the renderer to apply when it
    // suits it (see expensiveChangesPending).
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    // Raised after every SetQualityLevel with the new level and the applyExpensiveChanges flag.
    static inline Event<int, bool> qualityLevelChanged;

    // Whether the last change asked to defer its costly parts and the renderer has not taken them yet.
    static bool expensiveChangesPending();
    // The renderer calls this once it has applied the deferred parts.
    static void MarkExpensiveChangesApplied();

    // Scale of level-of-detail switch distances at the current level (a switch at distance d
    // happens at d + bias × d); grows with the level.
    static float lodBias();
    static float LodBiasOf(int level);

    // Forgets the chosen level so the platform default applies again (tests).
    static void ResetToDefault();
};

} // namespace engine
