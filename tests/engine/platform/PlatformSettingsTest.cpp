/*
 * Checks quality levels, the frame rate cap and the reachability override, which are reached
 * through static calls and so are shared by the whole process. Each test records change events
 * with a listener that it removes again, and TearDown puts the shared settings back so that one
 * test's choices do not reach the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"

using namespace engine;

class PlatformSettings : public ::testing::Test {
protected:
    // Runs after a failed test too. An empty optional removes an override, and -1 means no frame
    // rate cap.
    void TearDown() override {
        QualitySettings::ResetToDefault();
        Application::SetPlatformOverride(std::nullopt);
        Application::SetInternetReachabilityOverride(std::nullopt);
        Application::SetTargetFrameRate(-1);
    }
};

TEST_F(PlatformSettings, QualityLevelsByIndexWithDefaultsPerDevice) {
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"min", "middle", "max", "ultra"}));
    // No level has been chosen yet, so the level read follows the platform: 2, "max", on desktop
    // and 1, "middle", on mobile.
    Application::SetPlatformOverride(Application::Platform::Desktop);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    Application::SetPlatformOverride(Application::Platform::Mobile);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);

    std::vector<std::pair<int, bool>> seen;
    const auto id = QualitySettings::qualityLevelChanged.AddListener([&](int l, bool now) { seen.emplace_back(l, now); });
    // Pairs of the level asked for and the level expected: -2 is raised to 0, and 9 is lowered to
    // 3, the highest.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {-2, 0}, {9, 3}};
    for (auto [asked, level] : cases) {
        QualitySettings::SetQualityLevel(asked);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), level) << asked;
    }
    // With false the level changes at once, but the expensive part stays pending until it is
    // marked as applied. Listeners get the same false.
    QualitySettings::SetQualityLevel(1, false);
    EXPECT_TRUE(QualitySettings::expensiveChangesPending());
    QualitySettings::MarkExpensiveChangesApplied();
    EXPECT_FALSE(QualitySettings::expensiveChangesPending());
    QualitySettings::qualityLevelChanged.RemoveListener(id);
    EXPECT_EQ(seen.back(), std::make_pair(1, false));
    // Four calls from the table and this last one, with one event each.
    EXPECT_EQ(seen.size(), 5u);

    for (int l = 1; l < QualitySettings::levelCount(); ++l) EXPECT_GT(QualitySettings::LodBiasOf(l), QualitySettings::LodBiasOf(l - 1));
    EXPECT_FLOAT_EQ(QualitySettings::lodBias(), QualitySettings::LodBiasOf(1));
}

TEST_F(PlatformSettings, TargetFrameRateAndReachability) {
    std::vector<int> caps;
    const auto id = Application::targetFrameRateChanged.AddListener([&](int fps) { caps.push_back(fps); });
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    // Zero is stored as -1, and the listener gets -1 as well, not the zero that was passed.
    Application::SetTargetFrameRate(0);
    EXPECT_EQ(Application::targetFrameRate(), -1) << "no cap";
    // The listener holds a reference to the local vector, so it must be removed before the test
    // returns and TearDown sets the rate again.
    Application::targetFrameRateChanged.RemoveListener(id);
    EXPECT_EQ(caps, (std::vector<int>{60, -1}));

    using R = Application::Reachability;
    Application::SetInternetReachabilityOverride(R::ViaCarrierDataNetwork);
    EXPECT_EQ(Application::internetReachability(), R::ViaCarrierDataNetwork);
    Application::SetInternetReachabilityOverride(std::nullopt);
    const R system = Application::internetReachability();  // whatever this machine has: one of the two
    EXPECT_TRUE(system == R::NotReachable || system == R::ViaLocalAreaNetwork);
}
