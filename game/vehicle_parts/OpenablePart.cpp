/*
 * Swings a part by changing its local Euler angles over successive frames. OpenMe and CloseMe each
 * stop the running routine before starting RotateTo, since two of them would write opposing angles
 * to the same transform.
 */
#include "game/vehicle_parts/OpenablePart.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"

ENGINE_REGISTER(OpenablePart) {
    t.Field("rotStart", &OpenablePart::rotStart);
    t.Field("rotFinish", &OpenablePart::rotFinish);
    t.Method("OpenMe", &OpenablePart::OpenMe);
    t.Method("CloseMe", &OpenablePart::CloseMe);
    t.Method("ResetMe", &OpenablePart::ResetMe);
}

void OpenablePart::OpenMe() {
    StopAllRoutines();
    StartRoutine(RotateTo(rotFinish));
}

void OpenablePart::CloseMe() {
    StopAllRoutines();
    StartRoutine(RotateTo(rotStart));
}

void OpenablePart::ResetMe() {
    StopAllRoutines();
    transform()->SetLocalEulerAngles(rotStart);
}

engine::Routine OpenablePart::RotateTo(engine::Vector3 target) {
    float t = 0;
    engine::Vector3 current = transform()->localEulerAngles();
    while (t < 1) {
        // Each frame starts from the angle already reached, so the turn speeds up: steps at t = 0,
        // 0.1 and 0.2 cover 0, 10 and then 28 percent of the way.
        current.x = engine::Mathf::LerpAngle(current.x, target.x, t);
        current.y = engine::Mathf::LerpAngle(current.y, target.y, t);
        current.z = engine::Mathf::LerpAngle(current.z, target.z, t);
        transform()->SetLocalEulerAngles(current);
        t += engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame();
    }
}
