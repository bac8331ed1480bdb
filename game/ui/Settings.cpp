/*
 * Ties the controls of the settings screen to GameData, where a call without arguments reads a
 * stored option and the same name with an argument writes it. ReadSettings runs each time the
 * screen is enabled: it loads stored options into their controls, and for a slider it then calls
 * the Set method that also handles a drag, so label and store are updated by one path. Arrow
 * buttons instead step a cur* member, redraw its label and save it. A language change redraws the
 * quality and gear labels, the two whose text comes from LocalizationTable.
 */
#include "game/ui/Settings.h"

#include <cmath>
#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "packages/localization/LocalizationTable.h"

using engine::SceneObject;
using engine::Slider;
using localization::LocalizationTable;

// SetParticles, SetFpsCounter and SetEngineParticles are not registered; by name they are reached
// through their On and Off methods, which take no argument.
ENGINE_REGISTER(Settings) {
    t.Field("gForceSlider", &Settings::gForceSlider);
    t.Field("trafficSlider", &Settings::trafficSlider);
    t.Field("soundSlider", &Settings::soundSlider);
    t.Field("scaleResSlider", &Settings::scaleResSlider);
    t.Field("renderDistSlider", &Settings::renderDistSlider);
    t.Field("uiScaleSlider", &Settings::uiScaleSlider);
    t.Field("curControl", &Settings::curControl);
    t.Field("controls", &Settings::controls);
    t.Field("curGearBox", &Settings::curGearBox);
    t.Field("gearLabel", &Settings::gearLabel);
    t.Field("curLang", &Settings::curLang);
    t.Field("curUnits", &Settings::curUnits);
    t.Field("unitsLabel", &Settings::unitsLabel);
    t.Field("trafficLabel", &Settings::trafficLabel);
    t.Field("gforceLabel", &Settings::gforceLabel);
    t.Field("soundLabel", &Settings::soundLabel);
    t.Field("scaleResLabel", &Settings::scaleResLabel);
    t.Field("renderDistLabel", &Settings::renderDistLabel);
    t.Field("uiScaleLabel", &Settings::uiScaleLabel);
    t.Field("btnParticlesOn", &Settings::btnParticlesOn);
    t.Field("btnParticlesOff", &Settings::btnParticlesOff);
    t.Field("curQuality", &Settings::curQuality);
    t.Field("qualityLabel", &Settings::qualityLabel);
    t.Field("curFPS", &Settings::curFPS);
    t.Field("fpsLabel", &Settings::fpsLabel);
    t.Field("btnFpsCounterOn", &Settings::btnFpsCounterOn);
    t.Field("btnFpsCounterOff", &Settings::btnFpsCounterOff);
    t.Field("btnEngineParticlesOn", &Settings::btnEngineParticlesOn);
    t.Field("btnEngineParticlesOff", &Settings::btnEngineParticlesOff);
    t.Field("testIterations", &Settings::testIterations);
    t.Field("testDelta", &Settings::testDelta);
    t.Field("testCollMass", &Settings::testCollMass);
    t.Field("testStayMass", &Settings::testStayMass);
    t.Field("testMinDist", &Settings::testMinDist);
    t.Field("testPushCoeff", &Settings::testPushCoeff);
    t.Field("labelIterations", &Settings::labelIterations);
    t.Field("labelDelta", &Settings::labelDelta);
    t.Field("labelCollMass", &Settings::labelCollMass);
    t.Field("labelStayMass", &Settings::labelStayMass);
    t.Field("labelMinDist", &Settings::labelMinDist);
    t.Field("labelPushCoeff", &Settings::labelPushCoeff);
    t.Method("ReadSettings", &Settings::ReadSettings);
    t.Method("ButtonBack", &Settings::ButtonBack);
    t.Method("ChooseControlRight", &Settings::ChooseControlRight);
    t.Method("ChooseControlLeft", &Settings::ChooseControlLeft);
    t.Method("SetControlType", &Settings::SetControlType);
    t.Method("ChooseGearBoxRight", &Settings::ChooseGearBoxRight);
    t.Method("ChooseGearBoxLeft", &Settings::ChooseGearBoxLeft);
    t.Method("ChooseLanguageRight", &Settings::ChooseLanguageRight);
    t.Method("ChooseLanguageLeft", &Settings::ChooseLanguageLeft);
    t.Method("ChooseUnitsRight", &Settings::ChooseUnitsRight);
    t.Method("ChooseUnitsLeft", &Settings::ChooseUnitsLeft);
    t.Method("SetGforceValue", &Settings::SetGforceValue);
    t.Method("SetTrafficValue", &Settings::SetTrafficValue);
    t.Method("SetSoundValue", &Settings::SetSoundValue);
    t.Method("SetScaleResValue", &Settings::SetScaleResValue);
    t.Method("SetRenderDistValue", &Settings::SetRenderDistValue);
    t.Method("SetUIScaleValue", &Settings::SetUIScaleValue);
    t.Method("ChooseParticlesOn", &Settings::ChooseParticlesOn);
    t.Method("ChooseParticlesOff", &Settings::ChooseParticlesOff);
    t.Method("ChooseQualityLevelRight", &Settings::ChooseQualityLevelRight);
    t.Method("ChooseQualityLevelLeft", &Settings::ChooseQualityLevelLeft);
    t.Method("SetQualityLevel", &Settings::SetQualityLevel);
    t.Method("ChooseFPSRight", &Settings::ChooseFPSRight);
    t.Method("ChooseFPSLeft", &Settings::ChooseFPSLeft);
    t.Method("SetFPSLimit", &Settings::SetFPSLimit);
    t.Method("ChooseFpsCounterOn", &Settings::ChooseFpsCounterOn);
    t.Method("ChooseFpsCounterOff", &Settings::ChooseFpsCounterOff);
    t.Method("ChooseEngineParticlesOn", &Settings::ChooseEngineParticlesOn);
    t.Method("ChooseEngineParticlesOff", &Settings::ChooseEngineParticlesOff);
    t.Method("SetIterations", &Settings::SetIterations);
    t.Method("SetDelta", &Settings::SetDelta);
    t.Method("SetCollMass", &Settings::SetCollMass);
    t.Method("SetStayMass", &Settings::SetStayMass);
    t.Method("SetMinDist", &Settings::SetMinDist);
    t.Method("SetPushCoeff", &Settings::SetPushCoeff);
}

namespace {
// The cast spells out the promotion that a variadic call makes anyway. Output longer than 31
// characters is cut, not overrun, because snprintf is given the buffer size.
std::string Format(const char* fmt, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, static_cast<double>(v));
    return buf;
}
// A screen without this label still works: the text is dropped and the calling Set method goes on
// to store the value.
void Label(engine::Text* label, const std::string& s) {
    if (label) label->text = s;
}
// Sets the slider to the stored value (clamped and rounded by the slider), then applies it.
void Sync(Slider* slider, float stored) {
    // No change event is raised here, so each caller follows up with the matching Set method to
    // update the label and the store.
    if (slider) slider->SetValueWithoutNotify(stored);
}
// Drops the fraction toward zero, so 3.9 becomes 3. Labels and stored integers both use it, which
// keeps the number shown equal to the number saved.
int Truncate(float v) { return static_cast<int>(v); }
} // namespace

void Settings::OnEnable() { ReadSettings(); }

// The resolution slider's handler only writes ScaleRes; the separate SetScaleRes call is made here
// as the screen goes away, and at the end of ReadSettings.
void Settings::OnDisable() { GameData::SetScaleRes(GameData::ScaleRes()); }

// Only the sign of step counts, and zero goes left. A stored 3, which the label accepts, rejoins
// the cycle at 0 going right and at 2 going left.
int Settings::NextQuality(int q, int step) {
    if (step > 0) return q >= 2 ? 0 : q + 1;
    return q <= 0 ? 2 : q - 1;
}

// From 4 a step right gives 1, and from 1 a step left gives 4. A stored 0 also enters the range,
// at 1 going right or 4 going left.
int Settings::NextFPS(int f, int step) {
    if (step > 0) return f >= 4 ? 1 : f + 1;
    return f <= 1 ? 4 : f - 1;
}

// Values are written back after being read because, as the class comment says, writing a setting
// is what applies it. The slider may change a value on the way: if 1.4 is stored and the slider
// ends at 1, then 1 is shown and saved.
void Settings::ReadSettings() {
    curControl = GameData::ControlType();
    SetControlType(curControl);
    curGearBox = GameData::GearBox();
    RefreshGearLabel();
    GameData::GearBox(curGearBox);
    // The language has to be set before the quality and gear labels are refreshed, since both look
    // up their text in the current language.
    LocalizationTable::SetLanguage(LocalizationTable::CurrentLanguage());
    RefreshQualityLabel();
    RefreshGearLabel();
    // The member is loaded before its label is refreshed, because the refresh reads the member and
    // not the store. Quality follows the same order below.
    curUnits = GameData::Units();
    RefreshUnitsLabel();
    GameData::Units(curUnits);
    Sync(gForceSlider.get(), GameData::GForce());
    SetGforceValue(gForceSlider.get());
    if (trafficSlider) {
        Sync(trafficSlider.get(), static_cast<float>(GameData::Traffic()));
        SetTrafficValue(trafficSlider.get());
    }
    Sync(soundSlider.get(), GameData::VolumeFx());
    SetSoundValue(soundSlider.get());
    Sync(scaleResSlider.get(), GameData::ScaleRes());
    SetScaleResValue(scaleResSlider.get());
    Sync(renderDistSlider.get(), GameData::RenderDist());
    SetRenderDistValue(renderDistSlider.get());
    Sync(uiScaleSlider.get(), GameData::UIScale());
    SetUIScaleValue(uiScaleSlider.get());
    // A stored value other than 1 counts as off and is written back as 0. The two other switches
    // below are normalized in the same way.
    SetParticles(GameData::Particles() == 1);
    curQuality = GameData::GraphicQuality();
    RefreshQualityLabel();
    GameData::GraphicQuality(curQuality);
    curFPS = GameData::FPSLimit();
    SetFPSLimit(curFPS);
    SetFpsCounter(GameData::FPSOn() == 1);
    SetEngineParticles(GameData::EngineParticles() == 1);
    // Comes after the slider has been synced, so SetScaleRes receives the value as the slider may
    // have clamped it.
    GameData::SetScaleRes(GameData::ScaleRes());
    InitTest();
}

// Repeats the load, sync and apply steps for the test sliders. Where a slider is not assigned, its
// stored value is neither read nor rewritten, so it survives a screen that lacks the control.
void Settings::InitTest() {
    if (testIterations) {
        Sync(testIterations.get(), static_cast<float>(GameData::TestIterations()));
        SetIterations(testIterations.get());
    }
    if (testDelta) {
        Sync(testDelta.get(), GameData::TestDelta());
        SetDelta(testDelta.get());
    }
    if (testCollMass) {
        Sync(testCollMass.get(), static_cast<float>(GameData::TestCollMass()));
        SetCollMass(testCollMass.get());
    }
    if (testStayMass) {
        Sync(testStayMass.get(), static_cast<float>(GameData::TestStayMass()));
        SetStayMass(testStayMass.get());
    }
    if (testMinDist) {
        Sync(testMinDist.get(), GameData::TestMinDist());
        SetMinDist(testMinDist.get());
    }
    if (testPushCoeff) {
        Sync(testPushCoeff.get(), GameData::TestPushCoeff());
        SetPushCoeff(testPushCoeff.get());
    }
}

// Hands the popup switch to BeamCanvas::Gate instead of doing it directly. The popup to return to
// is chosen when the action runs, from the game state at that moment.
void Settings::ButtonBack() {
    engine::Ref<Settings> self(this);
    // The action holds a Ref and not a bare `this`, and checks it again when it runs. If the
    // screen no longer exists by then, hiding it is skipped and the popup behind it is still
    // opened.
    BeamCanvas::Gate([self] {
        if (Settings* me = self.get()) me->gameObject()->SetActive(false);
        BeamCanvas* c = BeamCanvas::Instance.get();
        if (!c) return;
        SessionData* s = SessionData::Instance.get();
        // Without session data this is false, so the pause popup is the fallback.
        const bool menu = s && s->CurrentGameState == SessionData::GameStates::Menu;
        if (SceneObject* back = menu ? c->popupMain.get() : c->popupPause.get()) back->SetActive(true);
    });
}

// Shows the one entry of controls whose index equals i and hides the rest. An index beyond the
// list hides them all, yet is still stored.
void Settings::SetControlType(int i) {
    curControl = i;
    for (std::size_t k = 0; k < controls.size(); ++k)
        if (controls[k]) controls[k]->SetActive(static_cast<int>(k) == i);
    GameData::ControlType(i);
}
// Three control types, 0 to 2, wrap around: right from 2 gives 0, left from 0 gives 2.
void Settings::ChooseControlRight() { SetControlType(curControl >= 2 ? 0 : curControl + 1); }
void Settings::ChooseControlLeft() { SetControlType(curControl <= 0 ? 2 : curControl - 1); }

// Any value but 1 selects entry 0, which keeps a stray stored number from indexing past the names.
void Settings::RefreshGearLabel() {
    if (gearLabel) gearLabel->text = LocalizationTable::GetText(GameConstants::GearIDs[curGearBox == 1 ? 1 : 0]);
}
// With two choices a step is a toggle. A stray value counts as 0 and so moves to 1.
void Settings::ChooseGearBoxRight() {
    curGearBox = curGearBox == 1 ? 0 : 1;
    RefreshGearLabel();
    GameData::GearBox(curGearBox);
}
// Stepping back between two choices gives the same result as stepping forward.
void Settings::ChooseGearBoxLeft() { ChooseGearBoxRight(); }

// NextLanguage moves the selection first; SetLanguage is then given the new current language, and
// only after that are the localized labels rebuilt.
void Settings::ChooseLanguageRight() {
    LocalizationTable::NextLanguage();
    LocalizationTable::SetLanguage(LocalizationTable::CurrentLanguage());
    RefreshQualityLabel();
    RefreshGearLabel();
}
void Settings::ChooseLanguageLeft() {
    LocalizationTable::PreviousLanguage();
    LocalizationTable::SetLanguage(LocalizationTable::CurrentLanguage());
    RefreshQualityLabel();
    RefreshGearLabel();
}

// The names come straight from GameConstants and not from LocalizationTable, so a language change
// has no need to refresh this label.
void Settings::RefreshUnitsLabel() {
    if (unitsLabel) unitsLabel->text = GameConstants::UnitsNames[curUnits == 1 ? 1 : 0];
}
void Settings::ChooseUnitsRight() {
    curUnits = curUnits == 1 ? 0 : 1;
    RefreshUnitsLabel();
    GameData::Units(curUnits);
}
void Settings::ChooseUnitsLeft() { ChooseUnitsRight(); }

// Reads the slider it is given, not the gForceSlider field, as the other slider handlers do with
// theirs. A null slider leaves both label and store untouched, which lets ReadSettings call it
// without checking.
void Settings::SetGforceValue(Slider* slider) {
    if (!slider) return;
    Label(gforceLabel.get(), Format("%.1f", slider->value()));
    GameData::GForce(slider->value());
}
// The store takes a whole number, so label and store truncate alike: 12.7 is shown and saved as
// 12.
void Settings::SetTrafficValue(Slider* slider) {
    if (!slider) return;
    Label(trafficLabel.get(), std::to_string(Truncate(slider->value())));
    GameData::Traffic(Truncate(slider->value()));
}
void Settings::SetSoundValue(Slider* slider) {
    if (!slider) return;
    // The small addition keeps float error from losing a percent: 0.53f * 100 is about 52.999996,
    // which would truncate to 52, but with 1e-4 added it gives 53. Only the label is adjusted; the
    // raw value is stored.
    Label(soundLabel.get(), std::to_string(Truncate(slider->value() * 100 + 1e-4f)));
    GameData::VolumeFx(slider->value());
}
void Settings::SetScaleResValue(Slider* slider) {
    if (!slider) return;
    // Same percent rounding as the sound label, so a scale of 0.75 reads 75 while 0.75 is stored.
    Label(scaleResLabel.get(), std::to_string(Truncate(slider->value() * 100 + 1e-4f)));
    GameData::ScaleRes(slider->value());
}
void Settings::SetRenderDistValue(Slider* slider) {
    if (!slider) return;
    Label(renderDistLabel.get(), std::to_string(Truncate(slider->value() * 100 + 1e-4f)));
    GameData::RenderDist(slider->value());
}
void Settings::SetUIScaleValue(Slider* slider) {
    if (!slider) return;
    Label(uiScaleLabel.get(), Format("%.2f", slider->value()));
    GameData::UIScale(slider->value());
}

// Exactly one of the two objects is active afterwards when both are assigned; either may be
// missing.
void Settings::ShowPair(SceneObject* on, SceneObject* off, bool isOn) {
    if (on) on->SetActive(isOn);
    if (off) off->SetActive(!isOn);
}
void Settings::SetParticles(bool isOn) {
    ShowPair(btnParticlesOn.get(), btnParticlesOff.get(), isOn);
    GameData::Particles(isOn ? 1 : 0);
}
void Settings::ChooseParticlesOn() { SetParticles(true); }
void Settings::ChooseParticlesOff() { SetParticles(false); }

// The clamp allows 0 to 3, one more than the arrows reach, so a stored 3 keeps its own label until
// an arrow is pressed. QualityIDs must therefore hold at least four entries.
void Settings::RefreshQualityLabel() {
    const int q = curQuality < 0 ? 0 : (curQuality > 3 ? 3 : curQuality);
    if (qualityLabel) qualityLabel->text = LocalizationTable::GetText(GameConstants::QualityIDs[static_cast<std::size_t>(q)]);
}
// The member is set before the refresh, which reads it. The value is stored as given; clamping
// affects the label alone.
void Settings::SetQualityLevel(int qual) {
    curQuality = qual;
    RefreshQualityLabel();
    GameData::GraphicQuality(qual);
}
void Settings::ChooseQualityLevelRight() { SetQualityLevel(NextQuality(curQuality, 1)); }
void Settings::ChooseQualityLevelLeft() { SetQualityLevel(NextQuality(curQuality, -1)); }

// The setting is a step of 30 frames per second, and the step itself is stored: 2 shows 60 and 4
// shows 120.
void Settings::SetFPSLimit(int fps) {
    curFPS = fps;
    Label(fpsLabel.get(), std::to_string(fps * 30));
    GameData::FPSLimit(fps);
}
void Settings::ChooseFPSRight() { SetFPSLimit(NextFPS(curFPS, 1)); }
void Settings::ChooseFPSLeft() { SetFPSLimit(NextFPS(curFPS, -1)); }

void Settings::SetFpsCounter(bool isOn) {
    ShowPair(btnFpsCounterOn.get(), btnFpsCounterOff.get(), isOn);
    GameData::FPSOn(isOn ? 1 : 0);
}
void Settings::ChooseFpsCounterOn() { SetFpsCounter(true); }
void Settings::ChooseFpsCounterOff() { SetFpsCounter(false); }

void Settings::SetEngineParticles(bool isOn) {
    ShowPair(btnEngineParticlesOn.get(), btnEngineParticlesOff.get(), isOn);
    GameData::EngineParticles(isOn ? 1 : 0);
}
void Settings::ChooseEngineParticlesOn() { SetEngineParticles(true); }
void Settings::ChooseEngineParticlesOff() { SetEngineParticles(false); }

// Truncated before storing, as are the two mass settings below, because these test values are kept
// as integers.
void Settings::SetIterations(Slider* slider) {
    if (!slider) return;
    Label(labelIterations.get(), std::to_string(Truncate(slider->value())));
    GameData::TestIterations(Truncate(slider->value()));
}
// Three decimals keep small steps visible: 0.015 would lose its last digit with the two used
// below. The store gets the unrounded value.
void Settings::SetDelta(Slider* slider) {
    if (!slider) return;
    Label(labelDelta.get(), Format("%.3f", slider->value()));
    GameData::TestDelta(slider->value());
}
void Settings::SetCollMass(Slider* slider) {
    if (!slider) return;
    Label(labelCollMass.get(), std::to_string(Truncate(slider->value())));
    GameData::TestCollMass(Truncate(slider->value()));
}
void Settings::SetStayMass(Slider* slider) {
    if (!slider) return;
    Label(labelStayMass.get(), std::to_string(Truncate(slider->value())));
    GameData::TestStayMass(Truncate(slider->value()));
}
void Settings::SetMinDist(Slider* slider) {
    if (!slider) return;
    Label(labelMinDist.get(), Format("%.2f", slider->value()));
    GameData::TestMinDist(slider->value());
}
void Settings::SetPushCoeff(Slider* slider) {
    if (!slider) return;
    Label(labelPushCoeff.get(), Format("%.2f", slider->value()));
    GameData::TestPushCoeff(slider->value());
}
