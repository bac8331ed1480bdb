/*
 * Applies two graphics settings to a camera, once in Start and again whenever GameData raises the
 * matching change event. The listeners are added in Awake and removed in OnDestroy through their
 * stored ids.
 */
#include "game/state/CameraUpdateClippingPlane.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessVolume.h"
#include "game/state/GameData.h"

ENGINE_REGISTER(CameraUpdateClippingPlane) { t.Field("_camera", &CameraUpdateClippingPlane::_camera); }

void CameraUpdateClippingPlane::Awake() {
    // A camera assigned beforehand wins over the one on this object.
    if (!_camera) _camera = GetComponent<engine::Camera>();
    // The listeners capture a reference instead of a raw pointer, so a call after this component
    // is gone does nothing.
    engine::Ref<CameraUpdateClippingPlane> self(this);
    distanceListener_ = GameData::renderDistanceChanged.AddListener([self] {
        if (self) self->UpdateDistance();
    });
    postListener_ = GameData::postProcessingChanged.AddListener([self] {
        if (self) self->UpdatePostProcessing();
    });
}

void CameraUpdateClippingPlane::Start() {
    UpdateDistance();
    UpdatePostProcessing();
}

void CameraUpdateClippingPlane::OnDestroy() {
    GameData::renderDistanceChanged.RemoveListener(distanceListener_);
    GameData::postProcessingChanged.RemoveListener(postListener_);
}

void CameraUpdateClippingPlane::UpdateDistance() {
    if (engine::Camera* c = _camera.get()) c->farClipPlane = GameData::CountRenderDist(GameData::RenderDist());
}

void CameraUpdateClippingPlane::UpdatePostProcessing() {
    engine::Camera* c = _camera.get();
    if (!c) return;
    // Level 1 switches the volume off, level 2 switches it on; a camera without a volume is left
    // alone.
    if (auto* volume = c->GetComponent<engine::PostProcessVolume>()) volume->SetEnabled(GameData::GraphicQuality() > 1);
}
