/*
 * Checks the car kit's settings as shipped and with no settings to be found. Instance loads them
 * on first use after a Reload, so a test can still switch the content path or start a log capture
 * after SetUp.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "packages/carkit/CarKitSettings.h"

using carkit::CarKitSettings;

class CarKit : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::ClearCache();
        CarKitSettings::Reload();
    }
    // The content path is reset first, so that later loads no longer look in a test's own
    // directory.
    void TearDown() override {
        engine::Paths::SetContentPath({});
        engine::Resources::ClearCache();
        CarKitSettings::Reload();
    }
};

TEST_F(CarKit, ShippedSettingsRouteTheKitThroughTheMainMixer) {
    engine::LogCapture log;
    CarKitSettings& s = CarKitSettings::Instance();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    ASSERT_TRUE(s.audioMixer);
    EXPECT_EQ(s.audioMixer->name(), "Vehicles");
    EXPECT_TRUE(s.audioMixer->mixer().HasParameter("volume"));
    EXPECT_EQ(s.units, CarKitSettings::Units::KMH);
    EXPECT_TRUE(s.useSkidmarks);
    EXPECT_TRUE(s.useParticleEffects);
    EXPECT_EQ(&CarKitSettings::Instance(), &s) << "one instance";
}

TEST_F(CarKit, MissingSettingsFallBackToDefaults) {
    const auto dir = std::filesystem::temp_directory_path() / "crumple-carkit-empty";
    std::filesystem::create_directories(dir);
    // An existing but empty directory makes the load fail, which must log an error yet still
    // return usable defaults.
    engine::Paths::SetContentPath(dir);
    engine::LogCapture log;
    CarKitSettings& s = CarKitSettings::Instance();
    EXPECT_TRUE(log.Contains("the defaults serve", engine::LogLevel::Error));
    EXPECT_FALSE(s.audioMixer);
    EXPECT_EQ(s.mobileController, CarKitSettings::MobileController::TouchScreen);
    std::filesystem::remove_all(dir);
}
