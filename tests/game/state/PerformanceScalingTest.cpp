// The one-time quality drop of the frame-rate counter, the far plane and the scenery detail switch.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "game/state/CameraUpdateClippingPlane.h"
#include "game/state/CustomLOD.h"
#include "game/state/FPSCounter.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "StateFixture.h"

using engine::SceneObject;

// Puts a live SessionData in place before any counter exists, since the game state held there
// decides whether seconds count toward the check. Tests set that state themselves before they run
// frames.
class PerformanceScaling : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session = SceneObject::Create("Session")->AddComponent<SessionData>();
        Frames(1);
    }
    FPSCounter* Boot() {
        auto* c = SceneObject::Create("Counter")->AddComponent<FPSCounter>();
        FPSCounter::ActivateFPSCounter();
        return c;
    }
    // Seconds of frames at `fps` (real time; a frame a little longer, so each second closes on its last frame).
    void Run(int seconds, int fps) { Frames(seconds * fps, 1.0 / fps + 1e-5); }

    SessionData* session = nullptr;
};

// 16 seconds at 29 fps are 464 frames, enough for the check to finish. The level goes from 2 to 1
// in both GameData and QualitySettings, and a stored flag records that the check is done.
TEST_F(PerformanceScaling, ASlowDeviceDropsOneQualityLevelOnceForGood) {
    GameData::GraphicQuality(2);
    session->CurrentGameState = SessionData::GameStates::Playmode;
    Boot();
    Run(16, 29);
    EXPECT_EQ(FPSCounter::GetAverageFPS(), 29);
    EXPECT_EQ(GameData::GraphicQuality(), 1);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(PrefsSaver::GetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 0), 1);
    // The next launch checks nothing, however slow.
    SceneObject::Destroy(FPSCounter::Instance->gameObject());
    // Destroy is deferred, so one frame has to pass for the old counter to go before Boot()
    // creates its successor.
    Frames(1);
    Boot();
    // At 10 fps a repeated check would lower the level again, from 1 to 0; the stored flag
    // prevents that.
    Run(16, 10);
    EXPECT_EQ(GameData::GraphicQuality(), 1);
}

TEST_F(PerformanceScaling, ADeviceAtTheLowestLevelStaysThereAndStillStoresTheCheck) {
    GameData::GraphicQuality(0);
    session->CurrentGameState = SessionData::GameStates::Playmode;
    Boot();
    // Level 0 has nothing below it, so the level is kept, yet the flag is still written and the
    // check counts as done.
    Run(16, 20);
    EXPECT_EQ(GameData::GraphicQuality(), 0);
    EXPECT_EQ(PrefsSaver::GetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 0), 1);
}

TEST_F(PerformanceScaling, SplashMenuAndPausedSecondsDoNotCountTowardTheCheck) {
    GameData::GraphicQuality(2);
    session->CurrentGameState = SessionData::GameStates::Menu;
    FPSCounter* c = Boot();
    Run(20, 12);  // a slow menu
    EXPECT_EQ(c->_passes, 0);
    EXPECT_EQ(PrefsSaver::GetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 0), 0);
    session->CurrentGameState = SessionData::GameStates::Playmode;
    // The state is Playmode here, so the zero time scale alone has to keep these seconds out of
    // _passes.
    engine::Time::SetTimeScale(0);
    Run(5, 12);  // paused
    EXPECT_EQ(c->_passes, 0);
    engine::Time::SetTimeScale(1);
    Run(16, 60);  // fast play
    // A frame lasts 1/60 s plus 10 microseconds, which is about 59.96 fps, so an average of 59 is
    // accepted as well as 60.
    EXPECT_GE(FPSCounter::GetAverageFPS(), 59);
    EXPECT_EQ(GameData::GraphicQuality(), 2) << "a fast device keeps its level";
    EXPECT_EQ(PrefsSaver::GetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 0), 1);
}

TEST_F(PerformanceScaling, TheFarPlaneFollowsTheRenderDistance) {
    SceneObject* o = SceneObject::Create("Camera");
    o->AddComponent<engine::Camera>();
    o->AddComponent<CameraUpdateClippingPlane>();
    GameData::RenderDist(0);
    Frames(1);
    auto* cam = o->GetComponent<engine::Camera>();
    EXPECT_NEAR(cam->farClipPlane, 300, 0.1) << "0 is stored as 0.0001";
    GameData::RenderDist(1);
    // No frame runs between the setter and this check, so the new distance must reach the camera
    // during the call itself.
    EXPECT_FLOAT_EQ(cam->farClipPlane, 1000);
}

TEST_F(PerformanceScaling, SceneryShowsTheFarthestLevelWhoseBiasedDistanceIsPassed) {
    std::vector<CustomLOD::LODLevel> levels(3);
    levels[0].distance = 0;
    levels[1].distance = 50;
    levels[2].distance = 150;
    EXPECT_EQ(CustomLOD::LevelFor(levels, 120, 1), 1) << "the middle level: 100 m passed, 300 m not";
    // A level's threshold is its distance times (1 + bias). With bias 1, level 1 starts at 50 * 2
    // = 100 and level 2 at 150 * 2 = 300, so 99 still gives level 0, and exactly 300 already gives
    // level 2.
    EXPECT_EQ(CustomLOD::LevelFor(levels, 99, 1), 0);
    EXPECT_EQ(CustomLOD::LevelFor(levels, 300, 1), 2);

    SceneObject* eye = SceneObject::Create("Eye");
    SceneObject* tree = SceneObject::Create("Tree");
    auto* lod = tree->AddComponent<CustomLOD>();
    for (int i = 0; i < 3; ++i) {
        levels[static_cast<std::size_t>(i)].lodObject = SceneObject::Create("Level", tree->transform());
        lod->lodLevels.push_back(levels[static_cast<std::size_t>(i)]);
    }
    lod->mainCamera = eye->transform();
    const float bias = engine::QualitySettings::lodBias();
    // The tree stands at the origin. Scaling 60 by the same (1 + bias) factor puts the eye past
    // the 50 threshold and short of the 150 one whatever the current bias is, so level 1 is
    // expected.
    eye->transform()->SetPosition({0, 0, 60 * (1 + bias)});
    Frames(1);
    EXPECT_FALSE(lod->lodLevels[0].lodObject->activeSelf());
    EXPECT_TRUE(lod->lodLevels[1].lodObject->activeSelf());
    EXPECT_FALSE(lod->lodLevels[2].lodObject->activeSelf());
}
