/*
 * Writes the text of a word key into the Text on the same object when enabled, and again on each
 * language change until disabled.
 */
#include "packages/localization/LocalizedText.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "packages/localization/LocalizationTable.h"

namespace localization {

ENGINE_REGISTER(LocalizedText) {
    t.Field("wordKey", &LocalizedText::wordKey);
    t.Field("prefix", &LocalizedText::prefix);
    t.Field("suffix", &LocalizedText::suffix);
}

void LocalizedText::Refresh() {
    if (engine::Text* t = GetComponent<engine::Text>()) t->SetText(prefix + LocalizationTable::GetText(wordKey) + suffix);
}

void LocalizedText::OnEnable() {
    Refresh();
    // The listener holds a Ref instead of a bare `this`, so it can check that the component still
    // exists before refreshing it.
    engine::Ref<LocalizedText> self(this);
    listener_ = LocalizationTable::languageChanged.AddListener([self] {
        if (LocalizedText* l = self.get()) l->Refresh();
    });
}

void LocalizedText::OnDisable() { LocalizationTable::languageChanged.RemoveListener(listener_); }

} // namespace localization
