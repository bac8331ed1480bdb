/*
 * Writes the publisher preset's version into a label once at start. An assigned myText wins over a
 * Text found through GetComponent.
 */
#include "game/ui/GetGameVersion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/state/GameData.h"

ENGINE_REGISTER(GetGameVersion) { t.Field("myText", &GetGameVersion::myText); }

void GetGameVersion::Start() {
    engine::Text* text = myText.get() ? myText.get() : GetComponent<engine::Text>();
    if (!text) return;
    auto pub = GameData::Publisher();
    if (pub && pub->preset) text->SetText(pub->preset->projectVersion);
}
