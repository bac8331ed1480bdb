/*
 * Checks the settings in GameData. Called without an argument, a setting reads the stored value or
 * its default; called with one, it stores the value and passes it on to physics, the platform, the
 * car kit, the active vehicle, the session object or an event. Most tests write a value and then
 * look at both the store and the receiver, as the two can differ for values out of range.
 * Listeners here capture local variables by reference, so each test has to remove its own before
 * it returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/vehicle/VehicleController.h"
#include "StateFixture.h"

using engine::Application;
using engine::QualitySettings;
using Kit = carkit::CarKitSettings;

class GameDataSettings : public StateFixture {};

namespace {
// One row per preference key. The reader returns double so that integer and float settings fit in
// one table, and the two expected values allow a default to depend on the device.
struct Default {
    const char* key;
    std::function<double()> read;
    double desktop;
    double mobile;
};
std::vector<Default> DefaultTable() {
    return {
        {"SessionCount", [] { return GameData::SessionCount(); }, 0, 0},
        {"Particles", [] { return GameData::Particles(); }, 1, 1},
        {"FPSOn", [] { return GameData::FPSOn(); }, 0, 0},
        {"EngineParticles", [] { return GameData::EngineParticles(); }, 1, 1},
        {"Units", [] { return GameData::Units(); }, 0, 0},
        {"GearBox", [] { return GameData::GearBox(); }, 1, 1},
        {"ControlType", [] { return GameData::ControlType(); }, 1, 1},
        {"FPSLimit", [] { return GameData::FPSLimit(); }, 2, 2},
        {"VolumeFx", [] { return GameData::VolumeFx(); }, 0.5, 0.5},
        {"GForce", [] { return GameData::GForce(); }, 9.81, 9.81},
        {"Traffic", [] { return GameData::Traffic(); }, 3, 1},
        {"CurrentCar", [] { return GameData::CurrentCar(); }, 0, 0},
        {"ScaleRes", [] { return GameData::ScaleRes(); }, 1, 1},
        {"RenderDist", [] { return GameData::RenderDist(); }, 1.0, 0.5},
        {"UIScale", [] { return GameData::UIScale(); }, 1, 1},
        {"GraphicQuality", [] { return GameData::GraphicQuality(); }, 2, 1},
        {"MenuOpened", [] { return GameData::MenuOpened(); }, 0, 0},
        {"CarsOpened", [] { return GameData::CarsOpened(); }, 0, 0},
        {"CarsBroken", [] { return GameData::CarsBroken(); }, 0, 0},
        {"TestIterations", [] { return GameData::TestIterations(); }, 10, 10},
        {"TestDelta", [] { return GameData::TestDelta(); }, 0.01, 0.01},
        {"TestCollMass", [] { return GameData::TestCollMass(); }, 5, 5},
        {"TestStayMass", [] { return GameData::TestStayMass(); }, 5, 5},
        {"TestMinDist", [] { return GameData::TestMinDist(); }, 0.1, 0.1},
        {"TestPushCoeff", [] { return GameData::TestPushCoeff(); }, 0.6, 0.6},
        // Keys read by other parts straight through PrefsSaver.
        {"GraphicsQualityWasSetDependOnAvgFPS", [] { return PrefsSaver::GetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 0); }, 0, 0},
    };
}
} // namespace

TEST_F(GameDataSettings, FreshInstallReadsEveryDefaultOnBothKindsOfDevice) {
    for (auto kind : {Application::Platform::Desktop, Application::Platform::Mobile}) {
        Application::SetPlatformOverride(kind);
        // Comes after the override, because the default quality level follows the platform in
        // force.
        QualitySettings::ResetToDefault();
        const bool mobile = kind == Application::Platform::Mobile;
        for (const Default& d : DefaultTable()) {
            EXPECT_NEAR(d.read(), mobile ? d.mobile : d.desktop, 1e-6) << d.key << (mobile ? " (mobile)" : " (desktop)");
            // A read that stored its default would also spoil the second pass: the mobile round
            // would then find the desktop values.
            EXPECT_FALSE(PrefsSaver::HasKey(d.key)) << d.key << ": reading must not write";
        }
    }
    // The flag is set by writing EngineParticles, not by reading it, so it is still false although
    // the setting itself reads 1.
    EXPECT_FALSE(GameData::isEngineParticles);
    // The loop ends on the mobile override, so both sides are the mobile level here.
    EXPECT_EQ(GameData::GraphicQuality(), QualitySettings::GetQualityLevel()) << "default follows the platform level";
}

TEST_F(GameDataSettings, NonPositiveFloatWritesAreStoredAsTheSmallestPositive) {
    struct Case {
        const char* key;
        std::function<void(float)> write;
    };
    const std::vector<Case> cases = {
        {"VolumeFx", [](float v) { GameData::VolumeFx(v); }},   {"GForce", [](float v) { GameData::GForce(v); }},
        {"ScaleRes", [](float v) { GameData::ScaleRes(v); }},   {"RenderDist", [](float v) { GameData::RenderDist(v); }},
        {"UIScale", [](float v) { GameData::UIScale(v); }},
    };
    for (const Case& c : cases) {
        // Zero and negative values end up the same. For the volume this matters because its
        // conversion takes a logarithm, which has no value at zero.
        for (float v : {0.0f, -3.5f}) {
            c.write(v);
            // The fallback of -1 is never a stored value, so a write that did not reach the store
            // fails too.
            EXPECT_FLOAT_EQ(PrefsSaver::GetFloat(c.key, -1), 0.0001f) << c.key << " = " << v;
        }
        c.write(0.75f);
        EXPECT_FLOAT_EQ(PrefsSaver::GetFloat(c.key, -1), 0.75f) << c.key;
    }
}

// Physics gets the number as given, while the store replaces anything not above zero. Writing -2
// turns gravity upwards to +2, yet reading the setting back gives 0.0001.
TEST_F(GameDataSettings, GravityPointsDownWithTheValueGiven) {
    const std::pair<float, float> cases[] = {{5.0f, -5.0f}, {9.81f, -9.81f}, {0.0f, 0.0f}, {-2.0f, 2.0f}};
    for (auto [g, y] : cases) {
        GameData::GForce(g);
        const engine::Vector3 gravity = engine::Physics::gravity();
        EXPECT_FLOAT_EQ(gravity.x, 0);
        EXPECT_FLOAT_EQ(gravity.y, y) << g;
        EXPECT_FLOAT_EQ(gravity.z, 0);
        EXPECT_FLOAT_EQ(GameData::GForce(), g > 0 ? g : 0.0001f) << "the store keeps 0.0001 for " << g;
    }
}

TEST_F(GameDataSettings, IntegerSettingsStoreAndReadBack) {
    // Reads the default of 0 and stores 1, the way a counter is advanced.
    GameData::SessionCount(GameData::SessionCount() + 1);
    GameData::CarsBroken(3);
    GameData::TestIterations(25);
    EXPECT_EQ(GameData::SessionCount(), 1);
    EXPECT_EQ(PrefsSaver::GetInt("SessionCount", 0), 1);
    EXPECT_EQ(GameData::CarsBroken(), 3);
    EXPECT_EQ(PrefsSaver::GetInt("TestIterations", 0), 25);
}

TEST_F(GameDataSettings, QualityLevelSwitchesTheCarKitAndThePlatform) {
    Kit& kit = Kit::Instance();
    std::vector<bool> postProcessing;  // what the main camera would decide at each write
    // The listener reads the setting back, so the new level must be stored before the event fires.
    // Otherwise the first write, 0, would still see the desktop default of 2 and record true.
    const auto id = GameData::postProcessingChanged.AddListener([&] { postProcessing.push_back(GameData::GraphicQuality() > 1); });

    GameData::GraphicQuality(0);
    EXPECT_FALSE(kit.useSkidmarks);
    EXPECT_FALSE(kit.useParticleEffects);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(QualitySettings::expensiveChangesPending()) << "the costly parts are left for later";

    GameData::GraphicQuality(1);
    EXPECT_TRUE(kit.useSkidmarks);
    EXPECT_TRUE(kit.useParticleEffects);
    GameData::GraphicQuality(2);
    GameData::GraphicQuality(3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);

    // Switches skidmarks and particles off first, so that it would show if the write of 7 turned
    // them on.
    GameData::GraphicQuality(0);
    GameData::GraphicQuality(7);
    EXPECT_EQ(GameData::GraphicQuality(), 7) << "stored as given";
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3) << "the platform clamps to its levels";
    EXPECT_FALSE(kit.useSkidmarks) << "values above 3 leave the switches as they are";
    EXPECT_FALSE(kit.useParticleEffects);

    // One entry per write, in order 0, 1, 2, 3, 0, 7. The event fires at every write, even where
    // the answer stays the same.
    EXPECT_EQ(postProcessing, (std::vector<bool>{false, false, true, true, false, true}));
    GameData::postProcessingChanged.RemoveListener(id);
}

TEST_F(GameDataSettings, FrameRateCapIsThirtyTimesTheLimit) {
    // Zero is a case of its own: it sets -1, not a cap of 0 frames.
    const std::pair<int, int> cases[] = {{1, 30}, {2, 60}, {3, 90}, {0, -1}};
    for (auto [limit, fps] : cases) {
        GameData::FPSLimit(limit);
        EXPECT_EQ(GameData::FPSLimit(), limit);
        EXPECT_EQ(Application::targetFrameRate(), fps) << "FPSLimit " << limit;
    }
}

TEST_F(GameDataSettings, RenderDistanceMapsTheSliderAndTriplesOnTheLongViewMap) {
    // The slider maps linearly to 300 + 700 * value, so 0.5 gives 300 + 350 = 650.
    const std::pair<float, float> cases[] = {{0.0f, 300}, {0.5f, 650}, {1.0f, 1000}};
    for (auto [val, metres] : cases) EXPECT_FLOAT_EQ(GameData::CountRenderDist(val), metres) << val;

    Application::SetPlatformOverride(Application::Platform::Mobile);
    // Nothing is stored yet, so the platform alone decides: the default is 0.5 on mobile and 1.0
    // on desktop.
    EXPECT_FLOAT_EQ(GameData::CountRenderDist(GameData::RenderDist()), 650);
    Application::SetPlatformOverride(Application::Platform::Desktop);
    EXPECT_FLOAT_EQ(GameData::CountRenderDist(GameData::RenderDist()), 1000);

    // An empty scene is enough, because only the name of the active scene matters for the
    // distance.
    engine::SceneManager::RegisterSceneBuilder(GameConstants::LongViewMap, [](engine::Scene&) {});
    engine::SceneManager::LoadScene(GameConstants::LongViewMap);
    // The requested load takes place during a frame, not inside LoadScene.
    Frames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), GameConstants::LongViewMap);
    EXPECT_FLOAT_EQ(GameData::CountRenderDist(0.5f), 1950);
    EXPECT_FLOAT_EQ(GameData::CountRenderDist(1.0f), 3000);
    engine::SceneManager::ClearSceneBuilders();

    // The camera's far plane is recomputed from the stored value after each write.
    std::vector<float> farPlanes;
    // Reads the stored value inside the event, so RenderDist has to store before it notifies. The
    // long view map is still the active scene, hence the factor of 3 below.
    const auto id = GameData::renderDistanceChanged.AddListener([&] { farPlanes.push_back(GameData::CountRenderDist(GameData::RenderDist())); });
    GameData::RenderDist(0.25f);
    GameData::RenderDist(0);
    GameData::renderDistanceChanged.RemoveListener(id);
    ASSERT_EQ(farPlanes.size(), 2u);
    EXPECT_FLOAT_EQ(farPlanes[0], 3 * 475.0f);
    // Zero was stored as 0.0001, which gives 300.07 * 3 = 900.21, so the check needs a tolerance.
    EXPECT_NEAR(farPlanes[1], 3 * 300.0f, 1.0f);
}

TEST_F(GameDataSettings, ControlTypeSelectsTheMobileControlsAndAlwaysReselectsInput) {
    using MC = Kit::MobileController;
    int reselects = 0;
    const auto id = GameData::inputReselectRequested.AddListener([&] { ++reselects; });
    // The stored numbers are the game's own and are mapped one by one; do not cast them to the car
    // kit's enum.
    const std::pair<int, MC> cases[] = {{2, MC::Gyro}, {0, MC::SteeringWheel}, {1, MC::TouchScreen}};
    for (auto [value, scheme] : cases) {
        GameData::ControlType(value);
        EXPECT_EQ(Kit::Instance().mobileController, scheme) << value;
    }
    // No control type in the table selects Joystick, so it shows whether the write of 3 leaves the
    // scheme alone.
    Kit::Instance().mobileController = MC::Joystick;
    GameData::ControlType(3);
    EXPECT_EQ(GameData::ControlType(), 3);
    EXPECT_EQ(Kit::Instance().mobileController, MC::Joystick) << "3 changes no control scheme";
    // Three writes from the table and the write of 3: input is selected again even when the scheme
    // does not change.
    EXPECT_EQ(reselects, 4);
    GameData::inputReselectRequested.RemoveListener(id);
}

TEST_F(GameDataSettings, UnitsSetTheCarKitSpeedUnit) {
    // Miles first, so that the later write of 0 has something to change back.
    GameData::Units(1);
    EXPECT_EQ(Kit::Instance().units, Kit::Units::MPH);
    GameData::Units(0);
    EXPECT_EQ(Kit::Instance().units, Kit::Units::KMH);
    engine::LogCapture log;
    // An unknown unit is logged as a warning and the car kit keeps the one it had.
    GameData::Units(4);
    EXPECT_EQ(Kit::Instance().units, Kit::Units::KMH);
    EXPECT_TRUE(log.Contains("speed unit 4", engine::LogLevel::Warning));
}

TEST_F(GameDataSettings, GearBoxSetsTheActiveVehicleTransmission) {
    GameData::GearBox(0);  // no active vehicle: stored, nothing else
    EXPECT_EQ(GameData::GearBox(), 0);

    auto* car = engine::SceneObject::Create("car")->AddComponent<vehicle::VehicleController>();
    vehicle::VehicleController::SetActive(car);
    // The setting was written before this vehicle became active, so the stored value has to be
    // applied to it by hand. Later writes reach the active vehicle directly.
    GameData::ApplyGearBox();
    EXPECT_EQ(car->transmissionType, vehicle::TransmissionType::Manual);
    GameData::GearBox(1);
    EXPECT_EQ(car->transmissionType, vehicle::TransmissionType::Automatic);
    GameData::GearBox(0);
    EXPECT_EQ(car->transmissionType, vehicle::TransmissionType::Manual);

    // The object is gone after the next frame, and Active() must then read null rather than a
    // stale pointer.
    engine::SceneObject::Destroy(car->gameObject());
    Frames(1);
    EXPECT_EQ(vehicle::VehicleController::Active(), nullptr);
    GameData::GearBox(1);  // the destroyed vehicle is not touched
}

TEST_F(GameDataSettings, TrafficAndCurrentCarReachTheSessionObject) {
    // The write must work without a session object. A different amount is written later, so the
    // value seen there comes from that write.
    GameData::Traffic(2);  // no session object yet
    auto* session = engine::SceneObject::Create("session")->AddComponent<SessionData>();
    // No frame has run yet: Instance is set as soon as the component is added.
    ASSERT_EQ(SessionData::Instance.get(), session);
    EXPECT_EQ(session->CurrentGameState, SessionData::GameStates::Menu);

    GameData::Traffic(5);
    GameData::CurrentCar(3);
    EXPECT_EQ(session->trafficAmount, 5);
    EXPECT_EQ(session->currentCar, 3);
    EXPECT_EQ(GameData::Traffic(), 5);
    EXPECT_EQ(GameData::CurrentCar(), 3);

    // A second session object gives way to the first.
    auto* second = engine::SceneObject::Create("session2")->AddComponent<SessionData>();
    // Taken before the frame that destroys the object. The Ref turns false afterwards, whereas the
    // plain pointer must not be used any more.
    engine::Ref<engine::SceneObject> secondObject(second->gameObject());
    Frames(1);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(SessionData::Instance.get(), session);
}

TEST_F(GameDataSettings, FrameCounterAndEngineParticlesSwitches) {
    std::vector<bool> shown;
    const auto id = GameData::fpsTextToggled.AddListener([&](bool on) { shown.push_back(on); });
    GameData::FPSOn(1);
    GameData::FPSOn(0);
    GameData::FPSOn(2);
    GameData::fpsTextToggled.RemoveListener(id);
    // Only 1 shows the counter; 2 hides it just as 0 does.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false}));

    GameData::EngineParticles(1);
    EXPECT_TRUE(GameData::isEngineParticles);
    GameData::EngineParticles(0);
    EXPECT_FALSE(GameData::isEngineParticles);
}

TEST_F(GameDataSettings, RatePromptOnlyWithInternet) {
    int asked = 0;
    const auto id = GameData::rateRequested.AddListener([&] { ++asked; });
    using R = Application::Reachability;
    Application::SetInternetReachabilityOverride(R::NotReachable);
    EXPECT_FALSE(GameData::CheckInternetAvailability());
    GameData::TryShowRate();
    // Without a connection the request is dropped, not saved up: the final count of 2 comes from
    // the two reachable cases alone.
    EXPECT_EQ(asked, 0);
    for (R r : {R::ViaCarrierDataNetwork, R::ViaLocalAreaNetwork}) {
        Application::SetInternetReachabilityOverride(r);
        EXPECT_TRUE(GameData::CheckInternetAvailability());
        GameData::TryShowRate();
    }
    EXPECT_EQ(asked, 2);
    GameData::rateRequested.RemoveListener(id);
}
