/*
 * Runs the boot steps in a single Awake, raising the launch count before any service object is
 * created, so code in those objects reads the new count.
 */
#include "game/state/GameDataInit.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/Screen.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"

ENGINE_REGISTER(GameDataInit) {}

void GameDataInit::Awake() {
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    GameData::Instance();
    GameData::SessionCount(GameData::SessionCount() + 1);
    auto pub = GameData::Publisher();
    if (pub && pub->preset) {
        const auto& slots = pub->preset->sdkTemplates;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i]) engine::SceneObject::Instantiate(*slots[i]);
            else engine::Log::Error("GameDataInit: service template slot ", i, " of the preset is empty");
        }
    }
    // Nothing above depends on this call: Init is empty, and settings reach the store without it.
    PrefsSaver::Init();
}
