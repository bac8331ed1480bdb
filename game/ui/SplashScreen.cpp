/*
 * Clones the preset's menu canvas once at start, swaps the clone's main popup for its loading
 * popup, then fills or hides the splash image. The two halves are independent: when the canvas is
 * missing an error is logged, and the picture is still tried.
 */
#include "game/ui/SplashScreen.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/state/GameData.h"
#include "game/state/GuiData.h"
#include "game/ui/BeamCanvas.h"

using engine::SceneObject;

ENGINE_REGISTER(SplashScreen) { t.Field("image", &SplashScreen::image); }

void SplashScreen::Start() {
    auto pub = GameData::Publisher();
    // A raw pointer reached through `pub`, which therefore stays in scope for as long as `preset`
    // is used.
    const PublishPreset* preset = pub && pub->preset ? pub->preset.get() : nullptr;
    if (preset && preset->guiData && preset->guiData->menuGui) {
        SceneObject* copy = SceneObject::Instantiate(*preset->guiData->menuGui);
        if (BeamCanvas* canvas = copy->GetComponentInChildren<BeamCanvas>(true)) {
            canvas->isReadSettings = false;
            if (SceneObject* main = canvas->popupMain.get()) main->SetActive(false);
            if (SceneObject* loading = canvas->popupLoading.get()) loading->SetActive(true);
        }
    } else {
        engine::Log::Error("SplashScreen: the preset has no menu canvas");
    }
    if (engine::Image* img = image.get()) {
        // An empty path and a failed load both end as null, so one check covers them.
        auto sprite = preset && !preset->splash.empty() ? engine::Resources::TryLoad<engine::Sprite>(preset->splash) : nullptr;
        if (sprite) img->sprite = sprite;
        // Without a picture the image would be a blank box: the loading screen stands alone.
        else img->gameObject()->SetActive(false);
    }
}
