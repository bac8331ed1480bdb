/*
 * Turns a view by two pivots from one pair of angles: Turn.x is the yaw of RootY, and Turn.y tilts
 * RootX by minus half its value. A drag changes Turn, applies it and restarts the idle wait.
 * LateUpdate counts that wait and then turns the view by itself until the next drag. Either pivot
 * may be unset and is then skipped.
 */
#include "game/cameras/CameraControl.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER(CameraControl) {
    t.Field("disableSelfTurn", &CameraControl::disableSelfTurn);
    t.Field("Sensitivity", &CameraControl::Sensitivity);
    t.Field("Turn", &CameraControl::Turn);
    t.Field("RootY", &CameraControl::RootY);
    t.Field("RootX", &CameraControl::RootX);
    t.Field("selfTurnTimer", &CameraControl::selfTurnTimer);
    t.Field("selfTurn", &CameraControl::selfTurn);
    t.Field("selfTurnTime", &CameraControl::selfTurnTime);
    t.Field("xSpeed", &CameraControl::xSpeed);
    t.Field("ySpeed", &CameraControl::ySpeed);
    t.Field("yMinLimit", &CameraControl::yMinLimit);
    t.Field("yMaxLimit", &CameraControl::yMaxLimit);
    t.Method("Reset", &CameraControl::Reset);
}

void CameraControl::Start() {
    if (RootY) Turn.x = RootY->transform()->localEulerAngles().y;
    if (RootX) Turn.y = RootX->transform()->localEulerAngles().x;
}

void CameraControl::Apply() {
    if (RootY) RootY->transform()->SetLocalRotation(Quaternion::Euler(0, Turn.x, 0));
    if (RootX) RootX->transform()->SetLocalRotation(Quaternion::Euler(-0.5f * Turn.y, 0, 0));
}

void CameraControl::UpdateMe() {
    const bool mobile = engine::Application::isMobilePlatform();
    if (mobile) {
        // Without a finger down there is no touch 0 to read.
        if (engine::Input::touchCount() == 0) return;
        UpdateMe(engine::Input::GetTouch(0).deltaPosition, true);
        return;
    }
    if (!engine::Input::GetMouseButton(0) && !engine::Input::GetMouseButton(1)) return;
    UpdateMe({engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")}, false);
}

void CameraControl::UpdateMe(const engine::Vector2& delta, bool touch) {
    const float scale = touch ? Sensitivity / 5.0f : Sensitivity;
    Turn.x += delta.x * scale;
    // The limits are negated because Turn.y runs against the tilt: with -20 and 30 it stays within
    // -30..20, which tilts RootX between 15 and -10 degrees.
    Turn.y = engine::Mathf::Clamp(Turn.y - delta.y * scale, -yMaxLimit, -yMinLimit);
    Apply();
    selfTurn = false;
    // A negative time is kept and so lengthens the wait: -3 with a timer of 2 takes 5 seconds.
    if (selfTurnTime >= 0) selfTurnTime = 0;
}

void CameraControl::Reset() {
    if (RootY) RootY->transform()->SetLocalEulerAngles({0, 129, 0});
    // Must match the pivot's new yaw, or the next drag would jump back to the old one. Turn.y is
    // left alone.
    Turn.x = 129;
}

void CameraControl::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    if (disableSelfTurn) {
        selfTurn = false;
    } else if (selfTurn) {
        Turn.x += xSpeed * dt;
        if (RootY) RootY->transform()->SetLocalRotation(Quaternion::Euler(0, Turn.x, 0));
        // The sign of the quaternion's x tells which way the view is tilted, and Turn.y then moves
        // towards level: from -12 at a ySpeed of 12 that takes about a second.
        const float qx = RootX ? RootX->transform()->localRotation().x : 0;
        if (qx > 0) Turn.y += ySpeed * dt;
        else if (qx < 0) Turn.y -= ySpeed * dt;
        if (RootX) RootX->transform()->SetLocalRotation(Quaternion::Euler(-0.5f * Turn.y, 0, 0));
        return;
    }
    if (selfTurnTime <= selfTurnTimer) selfTurnTime += dt;
    if (selfTurnTime >= selfTurnTimer) selfTurn = true;
}
