#include "game/softbody/NewSystem.h"

#include "engine/core/TypeBuilder.h"
#include "game/softbody/YellowSphere.h"

ENGINE_REGISTER(NewSystem) { t.Field("yellowSpheres", &NewSystem::yellowSpheres); }

void NewSystem::Awake() {
    yellowSpheres.clear();
    for (YellowSphere* y : gameObject()->GetComponentsInChildren<YellowSphere>()) yellowSpheres.emplace_back(y);
}
