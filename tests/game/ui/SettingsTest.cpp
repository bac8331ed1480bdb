// The settings screen: its read routine, the arrows' cycles, the slider labels and the way back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/platform/QualitySettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/state/StateFixture.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/Settings.h"
#include "game/ui/SettingWithSlider.h"

using engine::SceneObject;

// Drives the settings screen through its public methods and compares the label text, the stored
// setting and, for quality, the engine's level. SetUp builds a canvas with a main and a pause
// popup, and a switched-off screen with sliders, labels and three control objects. Stored
// preferences are written before the screen opens or a canvas that reads them starts, because that
// is when they are applied. After that the cases call the arrow and slider methods directly and
// look at the result.
class SettingsScreen : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session = SceneObject::Create("Session")->AddComponent<SessionData>();
        canvas = SceneObject::Create("Canvas")->AddComponent<BeamCanvas>();
        main = SceneObject::Create("Main", canvas->transform());
        pause = SceneObject::Create("Pause", canvas->transform());
        canvas->popupMain = main;
        canvas->popupPause = pause;
        screen = SceneObject::Create("Settings", canvas->transform());
        // The screen is off before Settings is added, so its start-up waits until the sliders,
        // labels and controls below are wired.
        screen->SetActive(false);
        settings = screen->AddComponent<Settings>();
        settings->soundSlider = MakeSlider("Sound", 0, 1, false);
        settings->renderDistSlider = MakeSlider("Render", 0, 1, false);
        // The clamping case relies on this range of 1 to 20. No traffic slider is made here, and
        // the same case relies on that too.
        settings->gForceSlider = MakeSlider("Gravity", 1, 20, false);
        settings->uiScaleSlider = MakeSlider("Hud", 0.5f, 1.5f, false);
        // The loop goes over the addresses of the fields, so each new label is assigned to the
        // field in Settings itself and not to a copy.
        for (auto* label : {&settings->soundLabel, &settings->qualityLabel, &settings->fpsLabel, &settings->gearLabel, &settings->unitsLabel,
                            &settings->gforceLabel, &settings->trafficLabel})
            *label = SceneObject::Create("Label", screen->transform())->AddComponent<engine::Text>();
        // Three objects match the control types 0 to 2, which index this list.
        for (int i = 0; i < 3; ++i) settings->controls.emplace_back(SceneObject::Create("Control", screen->transform()));
        Frames(1);
    }
    // The slider hangs under the switched-off screen and so stays inactive until the screen is
    // shown. The limits must be set before a case moves the slider, or its value would be held to
    // other bounds.
    engine::Ref<engine::Slider> MakeSlider(const std::string& name, float min, float max, bool whole) {
        SceneObject* o = SceneObject::Create(name, screen->transform());
        o->AddComponent<engine::RectTransform>();
        auto* s = o->AddComponent<engine::Slider>();
        s->SetMinValue(min);
        s->SetMaxValue(max);
        s->SetWholeNumbers(whole);
        return engine::Ref<engine::Slider>(s);
    }
    // Activating the screen makes it read the stored preferences. The labels and values are
    // checked after one further frame.
    void Show() {
        screen->SetActive(true);
        Frames(1);
    }

    SessionData* session = nullptr;
    BeamCanvas* canvas = nullptr;
    SceneObject* main = nullptr;
    SceneObject* pause = nullptr;
    SceneObject* screen = nullptr;
    Settings* settings = nullptr;
};

TEST_F(SettingsScreen, AStoredUltraQualityShowsAndTheArrowsCycleTheFirstThree) {
    // Level 3 can be stored and shown, but the arrows only reach 0 to 2. Right from 3 gives 0,
    // left from 0 wraps to 2, and left from 3 gives 2.
    PrefsSaver::SetInt(GameConstants::GraphicQuality, 3);
    Show();
    EXPECT_EQ(settings->qualityLabel->text, "Ultra");
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3) << "reading applies the level";
    settings->ChooseQualityLevelRight();
    EXPECT_EQ(GameData::GraphicQuality(), 0);
    EXPECT_EQ(settings->qualityLabel->text, "Min");
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    settings->ChooseQualityLevelLeft();
    EXPECT_EQ(GameData::GraphicQuality(), 2);
    // Writes the field directly, since no arrow leads back to 3.
    settings->curQuality = 3;
    settings->ChooseQualityLevelLeft();
    EXPECT_EQ(GameData::GraphicQuality(), 2) << "left from ultra";
}

TEST_F(SettingsScreen, TheFrameRateCapCyclesThirtyToOneHundredTwenty) {
    Show();
    // The setting is an index from 1 to 4, shown as index times 30. Left from 1 wraps to 4, shown
    // as 120, and right from 4 wraps to 1.
    settings->SetFPSLimit(1);
    EXPECT_EQ(settings->fpsLabel->text, "30");
    settings->ChooseFPSLeft();
    EXPECT_EQ(GameData::FPSLimit(), 4);
    EXPECT_EQ(settings->fpsLabel->text, "120");
    settings->ChooseFPSRight();
    EXPECT_EQ(GameData::FPSLimit(), 1);
    // Starting from index 1, three presses go to 2, 3 and 4, with the labels 60, 90 and 120.
    for (int step : {2, 3, 4}) {
        settings->ChooseFPSRight();
        EXPECT_EQ(settings->fpsLabel->text, std::to_string(step * 30));
    }
}

TEST_F(SettingsScreen, SoundShowsWholePercentAndZeroStoresTheFloor) {
    Show();
    settings->soundSlider->SetValue(0.37f);
    // Moving the slider and handling the change are two separate calls here; the handler is given
    // the slider whose value it takes.
    settings->SetSoundValue(settings->soundSlider.get());
    EXPECT_EQ(settings->soundLabel->text, "37");
    EXPECT_NEAR(GameData::VolumeFx(), 0.37f, 1e-6);
    settings->soundSlider->SetValue(0);
    settings->SetSoundValue(settings->soundSlider.get());
    EXPECT_EQ(settings->soundLabel->text, "0");
    // The label says 0 while the stored number is 0.0001. Reading the preference itself shows the
    // floor as it was written, and -1 would reveal a missing key.
    EXPECT_FLOAT_EQ(PrefsSaver::GetFloat(GameConstants::VolumeFx, -1), 0.0001f);
}

TEST_F(SettingsScreen, StoredValuesOutsideASliderAreClampedAndWrittenBack) {
    // 50 lies above the gravity slider's top of 20, so 20 is what gets stored and shown.
    PrefsSaver::SetFloat(GameConstants::GForce, 50);
    PrefsSaver::SetInt(GameConstants::Traffic, 7);
    Show();
    EXPECT_FLOAT_EQ(GameData::GForce(), 20) << "the slider's top";
    EXPECT_EQ(settings->gforceLabel->text, "20.0");
    EXPECT_EQ(PrefsSaver::GetInt(GameConstants::Traffic, -1), 7) << "no traffic slider: traffic untouched";
}

TEST_F(SettingsScreen, ArrowsForGearboxUnitsAndControlsWrapAndStore) {
    Show();
    settings->ChooseUnitsRight();
    EXPECT_EQ(GameData::Units(), 1);
    EXPECT_EQ(settings->unitsLabel->text, "M/H");
    // The starting point is set by hand, so that left goes from 1 to 0 whatever the default is.
    settings->curGearBox = 1;
    settings->ChooseGearBoxLeft();
    EXPECT_EQ(GameData::GearBox(), 0);
    EXPECT_EQ(settings->gearLabel->text, "Manual");
    // Left from 0 wraps to 2 and right from 2 wraps to 0. The object of the chosen type is shown
    // and the one left behind is hidden.
    settings->SetControlType(0);
    settings->ChooseControlLeft();
    EXPECT_EQ(GameData::ControlType(), 2);
    EXPECT_TRUE(settings->controls[2]->activeSelf());
    EXPECT_FALSE(settings->controls[0]->activeSelf());
    settings->ChooseControlRight();
    EXPECT_EQ(GameData::ControlType(), 0);
}

TEST_F(SettingsScreen, BackReturnsToWhereTheScreenWasOpened) {
    const struct {
        SessionData::GameStates state;
        bool toMain;
    } cases[] = {{SessionData::GameStates::Menu, true}, {SessionData::GameStates::Playmode, false}};
    for (const auto& c : cases) {
        session->CurrentGameState = c.state;
        // Both popups are switched off in each round, so one found active afterwards was opened by
        // the back button and not left over from the round before.
        main->SetActive(false);
        pause->SetActive(false);
        Show();
        settings->ButtonBack();
        Frames(1);
        EXPECT_FALSE(screen->activeSelf());
        EXPECT_EQ(main->activeSelf(), c.toMain);
        EXPECT_EQ(pause->activeSelf(), !c.toMain);
    }
}

TEST_F(SettingsScreen, ACanvasThatReadsSettingsAppliesTheStoredOnesAtStart) {
    PrefsSaver::SetInt(GameConstants::GraphicQuality, 1);
    PrefsSaver::SetInt(GameConstants::FPSLimit, 3);
    SceneObject* other = SceneObject::Create("Canvas2");
    // The second canvas is held back until it knows the screen. The canvas from SetUp is never
    // given one, so the levels checked below come from this canvas.
    other->SetActive(false);
    auto* c = other->AddComponent<BeamCanvas>();
    c->settings = screen;
    other->SetActive(true);
    Frames(2);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    // Index 3 gives 3 × 30 = 90. The label is filled in although its screen stays inactive.
    EXPECT_EQ(settings->fpsLabel->text, "90");
    EXPECT_FALSE(screen->activeSelf()) << "read without being shown";
}

TEST_F(SettingsScreen, ASliderLabelFollowsItsSlider) {
    SceneObject* o = SceneObject::Create("Pair");
    o->SetActive(false);
    auto* pair = o->AddComponent<SettingWithSlider>();
    // The slider is borrowed from the settings screen; both test values lie inside its range of
    // 0.5 to 1.5, so neither is clamped.
    pair->slider = settings->uiScaleSlider;
    pair->text = SceneObject::Create("Text", o->transform())->AddComponent<engine::Text>();
    settings->uiScaleSlider->SetValue(1.25f);
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(pair->text->text, "1.25");
    settings->uiScaleSlider->SetValue(0.75f);
    // The label is given one frame to catch up, as nothing here tells it about the change.
    Frames(1);
    EXPECT_EQ(pair->text->text, "0.75");
}
