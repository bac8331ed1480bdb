#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// The frame-rate counter: shows the frames of each second and, once per device, lowers the
// graphics quality by one level for good when play averages below 30 frames per second over its
// first 15 seconds. Only seconds spent wholly in running play count toward that check (splash,
// loading, menus and pauses do not). One instance survives scene loads.
class FPSCounter : public engine::Behaviour {
    ENGINE_COMPONENT(FPSCounter, engine::Behaviour)
public:
    static inline engine::Ref<FPSCounter> Instance;

    engine::Ref<engine::Text> _textField;
    bool _activated = false;
    float _passed = 0;     // real seconds in the current window
    int _frames = 0;       // frames in the current window
    int _totalFrames = 0;  // frames of the completed play windows
    int _passes = 0;       // completed play windows
    bool _checkedAvgFPS = false;

    // Windows the one-time check averages, and the frame rate below which it lowers the quality.
    static constexpr int kCheckPasses = 15;
    static constexpr int kMinAverageFPS = 30;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Starts counting; the label shows when FPSOn is 1.
    static void ActivateFPSCounter();
    static void ToggleFPSCounterText(bool state);
    // Frames per second over the completed play windows (integer division); 0 before the first.
    static int GetAverageFPS();
    void DecreaseGraphicsQuality();
    void IncreaseGraphicsQuality();

private:
    bool windowInPlay_ = true;
    engine::ListenerId toggleListener_{};
};
