#include "game/lab/CarPartsRig.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "game/lab/CarSpec.h"
#include "game/vehicle_parts/DetachableWheel.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/vehicle/WheelController.h"

namespace {

// Each wheel watches the node it hangs on; the watch starts once the wheel hangs on its pivot.
void RigWheels(const CarSpec& s, engine::SceneObject& car) {
    for (vehicle::WheelController* w : car.GetComponentsInChildren<vehicle::WheelController>(true)) {
        auto* tearOff = w->gameObject()->AddComponent<DetachableWheel>();
        tearOff->SetEnabled(false);
        tearOff->minCrashDistance = s.wheelTearOffDistance;
        if (engine::SceneObject* tyre = w->visual.get()) {
            engine::SceneObject* col = engine::SceneObject::Create("LooseTyre", tyre->transform());
            col->AddComponent<engine::SphereCollider>()->SetRadius(w->radius);
            col->SetActive(false);
            tearOff->col = col;
        }
    }
}

} // namespace

void CarPartsRig::Apply(const CarSpec& s, engine::SceneObject& car) {
    if (auto* sparkles = car.GetComponent<Sparkles>()) {
        sparkles->minSwayDistance = s.panelSwayDistance;
        sparkles->minCrashDistance = s.panelTearOffDistance;
    }
    RigWheels(s, car);
}
