/*
 * Turns a camera's fields into matrices, pixel rectangles and point conversions, and keeps the
 * shared list of enabled cameras. World points pass through the view and projection matrices to
 * viewport coordinates, then through pixelRect to pixels. The way back rebuilds the view-space
 * point from the field of view or the half-height instead of inverting the projection, so both
 * paths must use the same limits. OnEnable and OnDisable maintain the list and keep registrySlot_
 * equal to the camera's index in it, or -1 when it is not listed.
 */
#include "engine/render/Camera.h"

#include <cassert>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderModule.h"

namespace engine {

template <> struct EnumNames<CameraClearFlags> {
    // Same order as the enumerators, so a name's index equals its value (Skybox 0, Nothing 3).
    static std::vector<std::string> names() { return {"Skybox", "SolidColor", "Depth", "Nothing"}; }
};

ENGINE_REGISTER(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("depth", &Camera::depth);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("rect", &Camera::rect);
    t.Field("cullingMask", &Camera::cullingMask);
}

namespace {
std::vector<Camera*>& Registry() {
    // Built on first use, so it does not depend on the order in which static objects of other
    // files are initialised.
    static std::vector<Camera*> r;
    return r;
}
Camera* g_current = nullptr;
} // namespace

Camera::~Camera() {
    // A camera destroyed while enabled must leave the list, or allCameras would hand out a
    // dangling pointer.
    if (registrySlot_ >= 0) OnDisable();
    if (g_current == this) g_current = nullptr;
}

void Camera::Awake() {
    if (Engine::HasCurrent()) Engine::Current().GetOrAddModule<RenderModule>();
}

void Camera::OnEnable() {
    // A repeated call would list the camera twice.
    if (registrySlot_ >= 0) return;
    registrySlot_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Camera::OnDisable() {
    if (registrySlot_ < 0) return;
    auto& r = Registry();
    assert(r[static_cast<std::size_t>(registrySlot_)] == this);
    r.erase(r.begin() + registrySlot_);
    // Erasing keeps the enable order but moves later cameras down one: with A, B, C in slots 0, 1,
    // 2, removing B leaves C in slot 1.
    for (std::size_t i = static_cast<std::size_t>(registrySlot_); i < r.size(); ++i) r[i]->registrySlot_ = static_cast<int>(i);
    registrySlot_ = -1;
}

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current() { return g_current; }
void Camera::SetCurrent(Camera* c) { g_current = c; }

int Camera::targetWidth() const { return target_ ? target_->width() : Screen::width(); }
int Camera::targetHeight() const { return target_ ? target_->height() : Screen::height(); }

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    // Edges are clamped and rounded, not sizes, so neighbouring viewports meet without a gap: on
    // an 801 pixel target split at 0.5, the left one covers 0 to 401 and the right one 401 to 801.
    const float x0 = Mathf::Clamp01(rect.xMin()) * w, x1 = Mathf::Clamp01(rect.xMax()) * w;
    const float y0 = Mathf::Clamp01(rect.yMin()) * h, y1 = Mathf::Clamp01(rect.yMax()) * h;
    return Rect::MinMaxRect(std::round(x0), std::round(y0), std::round(x1), std::round(y1));
}

// At least 1, so aspect never divides by zero when the viewport is empty.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(pixelRect().width)); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(pixelRect().height)); }

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::projectionMatrix() const {
    const float n = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives a far plane of 0.3003.
    const float f = std::max(farClipPlane, n * 1.001f);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 0.01f, 179.0f), aspect(), n, f);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // z is the view-space distance, not clip depth, so ViewportToWorldPoint can take the result
    // back.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToScreenPoint(const Vector3& vp) const {
    const Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    return {(s.x - r.x) / std::max(r.width, 1.0f), (s.y - r.y) / std::max(r.height, 1.0f), s.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    const float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
    Vector3 view;
    if (orthographic) {
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
    } else {
        // Half the view height at distance 1, with the same clamp as projectionMatrix. At 60
        // degrees it is about 0.577, so at z = 10 the top edge lies 5.77 above the centre.
        const float t = std::tan(Mathf::Clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        view = {nx * t * aspect() * vp.z, ny * t * vp.z, vp.z};
    }
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& vp) const {
    const Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    // Orthographic rays are parallel to forward; perspective rays fan out from the camera's
    // position.
    if (orthographic) return Ray(nearPoint, transform()->forward());
    return Ray(nearPoint, nearPoint - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

void Camera::Render() {
    if (!Engine::HasCurrent()) return;
    Engine::Current().GetOrAddModule<RenderModule>().RenderCamera(*this);
}

} // namespace engine
