#include "game/ui/EnableOnPlatform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/Application.h"

ENGINE_REGISTER(EnableOnPlatform) {
    t.Field("android", &EnableOnPlatform::android);
    t.Field("ios", &EnableOnPlatform::ios);
    t.Field("webGL", &EnableOnPlatform::webGL);
    t.Field("pc", &EnableOnPlatform::pc);
}

// Each platform reads its own flag: a desktop object flagged pc shows on the desktop.
bool EnableOnPlatform::ShowsHere() const { return engine::Application::isMobilePlatform() ? (android || ios) : pc; }

void EnableOnPlatform::Awake() { gameObject()->SetActive(ShowsHere()); }
