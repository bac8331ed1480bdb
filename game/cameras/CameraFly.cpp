/*
 * Flies a camera along waypoints, one leg at a time. FindWaypoints takes the list and picks a
 * random leg, SetMove puts the camera at its start and tweens it to its end, and Update moves on
 * to the next leg when the timer runs out. While wps is empty no leg starts.
 */
#include "game/cameras/CameraFly.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/tween/Tweener.h"
#include "game/cameras/CameraWaypoints.h"

using engine::Vector3;

ENGINE_REGISTER(CameraFly) {
    t.Field("cam", &CameraFly::cam);
    t.Field("wps", &CameraFly::wps);
    t.Field("indexFrom", &CameraFly::indexFrom);
    t.Field("indexTo", &CameraFly::indexTo);
    t.Field("speed", &CameraFly::speed);
    t.Field("rotationSpeed", &CameraFly::rotationSpeed);
    t.Field("timeToSwitch", &CameraFly::timeToSwitch);
    t.Field("switchTimer", &CameraFly::switchTimer);
}

void CameraFly::FindWaypoints() {
    CameraWaypoints* holder = CameraWaypoints::Instance.get();
    if (!holder) return;
    wps = holder->wps;
    if (wps.empty()) return;
    const int count = static_cast<int>(wps.size());
    indexFrom = 0;
    indexTo = count > 1 ? 1 : 0;
    SetMove();
    indexFrom = engine::Random::Range(0, count);
    // The leg after the last waypoint leads back to the first: of 4, index 3 goes to 0.
    indexTo = (indexFrom + 1) % count;
    SetMove();
}

void CameraFly::SetMove() {
    const int count = static_cast<int>(wps.size());
    if (count == 0 || indexFrom < 0 || indexTo < 0 || indexFrom >= count || indexTo >= count) return;
    currentFrom = wps[static_cast<std::size_t>(indexFrom)];
    currentTo = wps[static_cast<std::size_t>(indexTo)];
    engine::Transform* c = cam.get();
    if (!c || !currentFrom || !currentTo) return;
    // A tween left from the previous leg would pull the camera away from the new start.
    engine::Tweener::Kill(*c->gameObject());
    c->SetPositionAndRotation(currentFrom->position(), currentFrom->rotation());
    const float distance = (currentTo->position() - currentFrom->position()).magnitude();
    // The duration keeps the speed constant: 20 units at speed 4 take 5 seconds. Without a
    // positive speed no tween starts.
    if (speed > 0) engine::Tweener::Move(*c, currentTo->position(), distance / speed);
}

void CameraFly::NextWp() {
    const int count = static_cast<int>(wps.size());
    if (count == 0) return;
    indexFrom = (indexFrom + 1) % count;
    indexTo = (indexTo + 1) % count;
    SetMove();
}

void CameraFly::Update() {
    switchTimer += engine::Time::deltaTime();
    // Legs change by time, not on arrival, so a long leg may be cut short.
    if (switchTimer >= timeToSwitch) {
        NextWp();
        switchTimer = 0;
    }
    engine::Transform* c = cam.get();
    engine::Transform* from = currentFrom.get();
    if (!c || !from) return;
    c->RotateAround(from->position() + from->forward() * 5.0f, Vector3::up(), rotationSpeed * engine::Time::deltaTime());
}
