#include "game/softbody/YellowSphere.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(YellowSphere) {
    t.Field("myTransform", &YellowSphere::myTransform);
    t.Field("localPosition", &YellowSphere::localPosition);
}

void YellowSphere::Awake() {
    myTransform = transform();
    localPosition = transform()->localPosition();
    ++positionWrites_;
}

void YellowSphere::FixedUpdate() {
    localPosition = transform()->localPosition();
    ++positionWrites_;
}
