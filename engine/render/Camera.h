#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// A view into the scene: perspective (vertical field of view in degrees) or orthographic
// (half-height in world units), near and far planes in metres, what fills the background, the part
// of the screen it draws to (normalised viewport rectangle) and its order among cameras (lower
// depth draws first). View space: x right, y up, looking along +z (the object's forward).
// Screen points are pixels from the bottom-left corner of the screen (or of the target texture),
// z = distance in front of the camera in metres; viewport points are the same in [0, 1].
class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera, Behaviour)
public:
    ~Camera() override;

    // Registered fields.
    float fieldOfView = 60.0f;        // degrees, (0, 180)
    float nearClipPlane = 0.3f;       // metres, > 0
    float farClipPlane = 1000.0f;     // metres, > near
    bool orthographic = false;
    float orthographicSize = 5.0f;    // half the view height in world units
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    Rect rect{0, 0, 1, 1};            // viewport, normalised
    LayerMask cullingMask = LayerMask::Everything();

    // Where it renders: the screen when null.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

    // Size of the whole target (screen or texture) and of this camera's part of it, in pixels.
    int targetWidth() const;
    int targetHeight() const;
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Width / height of the viewport in pixels.
    float aspect() const;

    Matrix4x4 projectionMatrix() const;
    // World to view space (the inverse of the camera's placement without scale).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // Ray from the camera through a screen point (x, y pixels; z ignored), starting on the near plane.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // Renders this camera now into its target (screen or texture), as in a frame. Does nothing
    // without a graphics backend except marking what it would see.
    void Render();

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Every enabled camera on an active object, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
    // The camera being rendered right now, or null.
    static Camera* current();
    static void SetCurrent(Camera* c);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<RenderTexture> target_;
    int registrySlot_ = -1;
};

} // namespace engine
