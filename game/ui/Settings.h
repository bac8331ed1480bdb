#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
class SceneObject;
}

// The settings screen, and the routine that applies every stored option to the running game
// (ReadSettings: when the screen is shown and when a canvas starts). Each control writes one
// stored setting, which applies itself at once.
class Settings : public engine::Behaviour {
    ENGINE_COMPONENT(Settings, engine::Behaviour)
public:
    engine::Ref<engine::Slider> gForceSlider, trafficSlider, soundSlider, scaleResSlider, renderDistSlider, uiScaleSlider;
    int curControl = 0;
    std::vector<engine::Ref<engine::SceneObject>> controls;
    int curGearBox = 0;
    engine::Ref<engine::Text> gearLabel;
    int curLang = 0;
    int curUnits = 0;
    engine::Ref<engine::Text> unitsLabel, trafficLabel, gforceLabel, soundLabel, scaleResLabel, renderDistLabel, uiScaleLabel;
    engine::Ref<engine::SceneObject> btnParticlesOn, btnParticlesOff;
    int curQuality = 0;
    engine::Ref<engine::Text> qualityLabel;
    int curFPS = 2;
    engine::Ref<engine::Text> fpsLabel;
    engine::Ref<engine::SceneObject> btnFpsCounterOn, btnFpsCounterOff, btnEngineParticlesOn, btnEngineParticlesOff;
    engine::Ref<engine::Slider> testIterations, testDelta, testCollMass, testStayMass, testMinDist, testPushCoeff;
    engine::Ref<engine::Text> labelIterations, labelDelta, labelCollMass, labelStayMass, labelMinDist, labelPushCoeff;

    void OnEnable() override;
    void OnDisable() override;

    // Shows every stored option and applies it.
    void ReadSettings();
    void InitTest();
    void ButtonBack();

    void ChooseControlRight();
    void ChooseControlLeft();
    void SetControlType(int i);
    void ChooseGearBoxRight();
    void ChooseGearBoxLeft();
    void ChooseLanguageRight();
    void ChooseLanguageLeft();
    void ChooseUnitsRight();
    void ChooseUnitsLeft();
    void SetGforceValue(engine::Slider* slider);
    void SetTrafficValue(engine::Slider* slider);
    void SetSoundValue(engine::Slider* slider);
    void SetScaleResValue(engine::Slider* slider);
    void SetRenderDistValue(engine::Slider* slider);
    void SetUIScaleValue(engine::Slider* slider);
    void ChooseParticlesOn();
    void ChooseParticlesOff();
    void SetParticles(bool isOn);
    void ChooseQualityLevelRight();
    void ChooseQualityLevelLeft();
    void SetQualityLevel(int qual);
    void ChooseFPSRight();
    void ChooseFPSLeft();
    void SetFPSLimit(int fps);
    void ChooseFpsCounterOn();
    void ChooseFpsCounterOff();
    void SetFpsCounter(bool isOn);
    void ChooseEngineParticlesOn();
    void ChooseEngineParticlesOff();
    void SetEngineParticles(bool isOn);
    void SetIterations(engine::Slider* slider);
    void SetDelta(engine::Slider* slider);
    void SetCollMass(engine::Slider* slider);
    void SetStayMass(engine::Slider* slider);
    void SetMinDist(engine::Slider* slider);
    void SetPushCoeff(engine::Slider* slider);

    // The quality arrows cycle 0..2: right after 2 (or higher) gives 0, left before 0 gives 2.
    static int NextQuality(int q, int step);
    // The frame-rate cap steps 1..4 wrap around.
    static int NextFPS(int f, int step);

private:
    void RefreshGearLabel();
    void RefreshQualityLabel();
    void RefreshUnitsLabel();
    void ShowPair(engine::SceneObject* on, engine::SceneObject* off, bool isOn);
};
