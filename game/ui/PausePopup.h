#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// The pause screen of the gameplay canvas: freezes game time, hides the HUD and mutes the sound;
// resume, restart, back to the menu and settings.
class PausePopup : public engine::Behaviour {
    ENGINE_COMPONENT(PausePopup, engine::Behaviour)
public:
    // Shown while a scene is being loaded.
    engine::Ref<engine::SceneObject> loadingPopup;

    // Time scale 0, popup shown, HUD pieces hidden, sound muted, the ad layer told.
    void PauseOn();
    // Back to the time scale in force before the pause (slow motion stays slow), popup hidden,
    // HUD pieces shown, volume restored.
    void PauseOff();
    void ButtonResume();
    // Through the cover: resume at normal speed, show the loading screen, reload the map.
    void ButtonRestart();
    void ButtonRestartFromBreak();
    void ButtonRestartFromTryNew();
    // Through the cover: count the menu visit, resume, show the loading screen, load the menu.
    void ButtonMenu();
    // Through the cover: the settings popup in place of the pause popup (a notification when the
    // canvas has none).
    void ButtonSettings();

    // The time scale PauseOff returns to.
    float resumeTimeScale() const { return resumeTimeScale_; }

private:
    void Restart();
    // Resumes, shows the loading screen and sets normal speed: the way out of play.
    static void Leave(engine::Ref<PausePopup> popup);
    float resumeTimeScale_ = 1;
    bool pausedByMe_ = false;
};
