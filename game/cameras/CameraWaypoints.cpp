/*
 * Publishes the map's waypoint list through Instance, which OnDestroy clears only if it still
 * points here.
 */
#include "game/cameras/CameraWaypoints.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(CameraWaypoints) { t.Field("wps", &CameraWaypoints::wps); }

void CameraWaypoints::Awake() { Instance = this; }

void CameraWaypoints::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}
