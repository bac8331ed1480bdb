/*
 * Switches scenery objects by camera distance: Update measures the distance, LevelFor picks the
 * index, and the loop toggles just the objects whose active state differs from the wanted one.
 */
#include "game/state/CustomLOD.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"

ENGINE_REGISTER(CustomLOD) {
    t.Field("lodLevels", &CustomLOD::lodLevels);
    t.Field("mainCamera", &CustomLOD::mainCamera);
}

// The last level passed wins, so the list must be sorted. With distances 0, 50, 100 and bias 1 the
// thresholds are 0, 100, 200, and d = 150 gives 1.
int CustomLOD::LevelFor(const std::vector<LODLevel>& levels, float d, float bias) {
    int b = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (d >= levels[i].distance + bias * levels[i].distance) b = static_cast<int>(i);
    return b;
}

void CustomLOD::Start() { Update(); }

void CustomLOD::Update() {
    engine::Transform* eye = mainCamera.get();
    if (!eye)
        if (engine::Camera* cam = engine::Camera::main()) eye = cam->transform();
    if (!eye) return;
    const float d = (transform()->position() - eye->position()).magnitude();
    const int b = LevelFor(lodLevels, d, engine::QualitySettings::lodBias());
    for (std::size_t i = 0; i < lodLevels.size(); ++i)
        if (engine::SceneObject* o = lodLevels[i].lodObject.get(); o && o->activeSelf() != (static_cast<int>(i) == b))
            o->SetActive(static_cast<int>(i) == b);
}
