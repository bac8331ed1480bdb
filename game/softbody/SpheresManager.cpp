/*
 * Publishes the latest created manager through a static reference, which OnDestroy empties only if
 * it still points to this one.
 */
#include "game/softbody/SpheresManager.h"

#include "engine/core/TypeBuilder.h"

engine::Ref<SpheresManager> SpheresManager::Instance;

ENGINE_REGISTER(SpheresManager) { t.Field("isOn", &SpheresManager::isOn); }

void SpheresManager::Awake() { Instance = this; }

void SpheresManager::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}
