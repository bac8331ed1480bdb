#pragma once
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// One thing under a pointer: a UI graphic or a 3D collider.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    bool isUI = false;
    int sortingOrder = 0;      // the canvas's, for UI hits
    int depth = 0;             // draw position inside its canvas (higher is on top)
    float distance = 0;        // along the camera ray, for 3D hits
    Vector3 worldPosition{};   // the point hit, for 3D hits
    Vector3 worldNormal{};
    Vector2 screenPosition{};
};

} // namespace engine
