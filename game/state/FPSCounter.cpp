/*
 * Counts frames in windows of just over one real second, shows each count and feeds the windows
 * spent in play into an average. Counting waits for ActivateFPSCounter. Once enough play windows
 * are in, Update makes the one-time quality check and stores that it was done. The static
 * functions work through Instance and do nothing, or return 0, without one. Setting changes reach
 * the label through a listener that Awake adds to GameData::fpsTextToggled.
 */
#include "game/state/FPSCounter.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"

ENGINE_REGISTER(FPSCounter) {
    t.Field("_textField", &FPSCounter::_textField);
    t.Field("_activated", &FPSCounter::_activated);
}

namespace {
// Running play: the play state with game time flowing (a pause or a loading screen stops it).
bool InRunningPlay() {
    const SessionData* s = SessionData::Instance.get();
    return s && s->CurrentGameState == SessionData::GameStates::Playmode && engine::Time::timeScale() > 0;
}

std::string LevelName(int level) {
    const auto& names = engine::QualitySettings::names();
    return level >= 0 && level < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(level)] : std::to_string(level);
}
} // namespace

void FPSCounter::Awake() {
    if (FPSCounter* other = Instance.get(); other && other != this) {
        engine::SceneObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    // Read from the store, so that a device already checked is not checked again on a later run.
    _checkedAvgFPS = PrefsSaver::GetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 0) == 1;
    if (_textField) _textField->gameObject()->SetActive(false);
    if (transform()->parent()) transform()->SetParent(nullptr);
    engine::SceneObject::DontDestroyOnLoad(gameObject());
    // The listener captures a Ref instead of a bare this and tests it before use.
    engine::Ref<FPSCounter> self(this);
    toggleListener_ = GameData::fpsTextToggled.AddListener([self](bool on) {
        if (self) ToggleFPSCounterText(on);
    });
}

void FPSCounter::OnDestroy() {
    // A duplicate left Awake before adding a listener, so its id is still empty.
    if (toggleListener_) GameData::fpsTextToggled.RemoveListener(toggleListener_);
    if (Instance.get() == this) Instance.Reset();
}

void FPSCounter::ActivateFPSCounter() {
    FPSCounter* c = Instance.get();
    if (!c) return;
    c->_activated = true;
    ToggleFPSCounterText(GameData::FPSOn() == 1);
}

void FPSCounter::ToggleFPSCounterText(bool state) {
    if (FPSCounter* c = Instance.get(); c && c->_textField) c->_textField->gameObject()->SetActive(state);
}

int FPSCounter::GetAverageFPS() {
    const FPSCounter* c = Instance.get();
    if (!c || c->_passes == 0) return 0;
    return c->_totalFrames / c->_passes;
}

void FPSCounter::Update() {
    if (!_activated) return;
    _passed += engine::Time::unscaledDeltaTime();
    _frames += 1;
    // One frame outside running play spoils the window until the reset below: its count is still
    // shown, but stays out of the average.
    windowInPlay_ = windowInPlay_ && InRunningPlay();
    if (_passed > 1.0f) {
        if (_textField) _textField->text = std::to_string(_frames);
        // Seconds with splash, loading, menu or pause frames in them say nothing of play speed.
        if (windowInPlay_) {
            _totalFrames += _frames;
            _passes += 1;
        }
        _passed = 0;
        _frames = 0;
        windowInPlay_ = true;
    }
    if (!_checkedAvgFPS && _passes >= kCheckPasses) {
        // Integer division rounds down: 449 frames over 15 windows give 29 and lower the quality,
        // while 450 give 30 and leave it.
        if (GetAverageFPS() < kMinAverageFPS) DecreaseGraphicsQuality();
        // Set whatever the outcome, so a device that passed is not measured again.
        _checkedAvgFPS = true;
        PrefsSaver::SetInt(GameConstants::GraphicsQualityWasSetDependOnAvgFPS, 1);
    }
}

void FPSCounter::DecreaseGraphicsQuality() {
    const int current = engine::QualitySettings::GetQualityLevel();
    if (current <= 0) {
        engine::Log::Info("Graphics quality is already at the lowest level.");
        return;
    }
    // Goes through GameData so that the lower level is stored as well as applied.
    GameData::GraphicQuality(current - 1);
    engine::Log::Info("Graphics quality decreased to: ", LevelName(current - 1));
}

void FPSCounter::IncreaseGraphicsQuality() {
    if (!engine::Application::isMobilePlatform() || GameData::GraphicQuality() > 1) {
        engine::Log::Info("Graphics quality is already at the highest level.");
        return;
    }
    const int next = engine::QualitySettings::GetQualityLevel() + 1;
    GameData::GraphicQuality(next);
    engine::Log::Info("Graphics quality increased to: ", LevelName(next));
}
