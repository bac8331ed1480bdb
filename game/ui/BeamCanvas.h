#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class PopupSwapper;
class HUDPopup;

// The live canvas (menu or gameplay): the one entry point through which screens open popups,
// pause and resume play, and run a button's action behind the cover transition. References to
// popups of screens not present in a canvas stay empty; the operations check them.
class BeamCanvas : public engine::Behaviour {
    ENGINE_COMPONENT(BeamCanvas, engine::Behaviour)
public:
    // The canvas created last.
    static inline engine::Ref<BeamCanvas> Instance;

    std::vector<engine::Ref<engine::SceneObject>> disableOnPause;
    engine::Ref<engine::SceneObject> popupPause;
    engine::Ref<engine::SceneObject> popupLoading;
    engine::Ref<engine::SceneObject> popupCars;
    engine::Ref<engine::SceneObject> popupSpawns;
    engine::Ref<engine::SceneObject> popupBroken;
    // Keyboard help for desktop platforms.
    engine::Ref<engine::SceneObject> popupHelpPC;
    // The settings screen (its read routine applies the stored settings).
    engine::Ref<engine::SceneObject> settings;
    engine::Ref<engine::SceneObject> photoMode;
    engine::Ref<engine::SceneObject> popupMain;
    engine::Ref<engine::SceneObject> popupGarage;
    engine::Ref<engine::SceneObject> popupUnlocked;
    engine::Ref<engine::SceneObject> popupMap;
    engine::Ref<PopupSwapper> popupSwapperMain;
    engine::Ref<engine::SceneObject> missionPopup;
    engine::Ref<engine::SceneObject> popupMissions;
    engine::Ref<engine::SceneObject> popupModes;
    engine::Ref<engine::SceneObject> popupSettings;
    engine::Ref<HUDPopup> popupHUD;
    // True when the player entered the menu's drive path through the garage button.
    bool fromGarage = true;
    // False: the canvas does not apply the stored settings at start (the splash copy).
    bool isReadSettings = true;

    // Runs `action` behind the cover transition, or at once without one.
    void DoOnGUIAction(std::function<void()> action);
    // DoOnGUIAction of the live canvas; at once when there is none.
    static void Gate(std::function<void()> action);
    void PauseOn();
    // Resumes and tells the ad layer that gameplay started again.
    void PauseOff();
    // Hide / show the HUD pieces listed in disableOnPause.
    void OpenPause();
    void ClosePause();
    void OpenBroken();
    void CloseBroken();
    // Announces car index in the car-unlocked popup (if present).
    void OpenUnlocked(int index);
    // Loads the scene at build position 3.
    void LoadLoadSave();
    // True while the pause popup is shown.
    bool paused() const;
    // The app lost the focus or went to the background: the live canvas pauses play (the pause
    // popup, muted sound); getting the focus back resumes nothing.
    void OnFocusLost();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::ListenerId focusListener_ = 0;
};
